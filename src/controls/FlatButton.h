#pragma once
#include "platform/Picture.h"
#include "platform/PropertyBag.h"

#include <QFont>
#include <QRect>
#include <QVariant>
#include <QWidget>

class QShortcut;

// The self-drawn push button of the dialogs: a flat face with an optional picture and a
// word-wrapped caption, a thin raised frame on hover and a sunken one while pressed.
class FlatButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int PicturePosition READ picturePosition WRITE setPicturePosition)
    Q_PROPERTY(int PictureWidth READ pictureWidth WRITE setPictureWidth)
    Q_PROPERTY(int PictureHeight READ pictureHeight WRITE setPictureHeight)
    Q_PROPERTY(int PictureSize READ pictureSize WRITE setPictureSize)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(int MousePointer READ mousePointer WRITE setMousePointer)
    Q_PROPERTY(bool ShowBorderOnFocus READ showBorderOnFocus WRITE setShowBorderOnFocus)
    Q_PROPERTY(bool ShowFocusRect READ showFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(bool Raised READ raised WRITE setRaised)
    Q_PROPERTY(bool BorderEdged READ borderEdged WRITE setBorderEdged)
    Q_PROPERTY(QString URL READ url WRITE setUrl)
    Q_PROPERTY(quint32 BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ foreColor WRITE setForeColor)

public:
    // A new instance: the defaults of a freshly placed button; the caption is the host's
    // display name for it.
    explicit FlatButton(QWidget* parent = nullptr, const Ambient& ambient = {});
    // A dialog's button: named (its object name), captioned and enabled; the caller places it.
    static FlatButton* create(QWidget* parent, const char* objectName, const QString& caption);
    ~FlatButton() override;

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int picturePosition() const { return m_picturePosition; }
    void setPicturePosition(int position);
    // The picture shown now (the hover picture while hovered, when one is set).
    Picture picture() const { return m_shownPicture; }
    void setPicture(const Picture& picture);
    int pictureWidth() const { return m_pictureWidth; }
    void setPictureWidth(int width);
    int pictureHeight() const { return m_pictureHeight; }
    void setPictureHeight(int height);
    int pictureSize() const { return m_pictureSize; }
    void setPictureSize(int size);
    Picture pictureHover() const { return m_pictureHover; }
    void setPictureHover(const Picture& picture);
    QFont buttonFont() const { return font(); }
    void setButtonFont(const QFont& font);
    Picture mouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const Picture& picture);
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    bool showBorderOnFocus() const { return m_showBorderOnFocus; }
    void setShowBorderOnFocus(bool on);
    bool showFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool on);
    bool raised() const { return m_raised; }
    void setRaised(bool on);
    bool borderEdged() const { return m_borderEdged; }
    void setBorderEdged(bool on);
    QString url() const { return m_url; }
    void setUrl(const QString& url);
    quint32 backColor() const { return m_backColor; }
    void setBackColor(quint32 colour);
    quint32 foreColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);

    // The host's default (Enter) and cancel (Esc) buttons of this window. Making a button the
    // default takes the mark from the window's other flat buttons; the same for cancel.
    void setDefault(bool on);
    bool isDefault() const { return m_isDefault; }
    void setCancel(bool on);
    bool isCancel() const { return m_isCancel; }

    void Refresh() { update(); }
    // Opens `URL`: "mailto:" and anything else through the launcher; empty does nothing.
    void GoToURL();

    // The saved property set.
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    // Layout of picture and caption for the current size (also used by the painter).
    QRect pictureRect() const { return m_pictureRect; }
    QRect captionRect() const { return m_captionRect; }
    void layoutButton();

    // Face state, for tests and hosts.
    bool isPressed() const { return m_isPressed; }
    bool isMouseOver() const { return m_isMouseOver; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(10, 10); }

signals:
    void Click();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseIn(int shift);
    void MouseOut(int shift);
    // A saved property changed (its key).
    void propertyChanged(const QString& name);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void changed(const char* name);
    void clickAndGo();
    void mouseDownStep(int button, int shift, float x, float y);
    void hoverOn(int shift);
    void hoverOff();
    void measureCaption();
    void updateShortcuts();
    void applyCursor();
    QSize pictureOwnSize(const Picture& picture) const;
    void drawPicture(QPainter& p);
    void drawCaption(QPainter& p);
    void drawFrame(QPainter& p);

    Ambient m_ambient;
    QString m_caption;
    int m_picturePosition = 1;
    Picture m_shownPicture;
    Picture m_normalPicture;
    Picture m_pictureHover;
    int m_pictureWidth = 16;
    int m_pictureHeight = 16;
    int m_pictureSize = 1;
    Picture m_mouseIcon;
    int m_mousePointer = 0;
    bool m_showBorderOnFocus = false;
    bool m_showFocusRect = false;
    bool m_raised = true;
    bool m_borderEdged = false;
    QString m_url;
    quint32 m_backColor = 0x8000000Fu;
    quint32 m_foreColor = 0x80000012u;

    bool m_hasFocus = false;
    bool m_isPressed = false;
    bool m_isMouseOver = false;
    bool m_keyHeld = false;
    bool m_pressLookHidden = false; // pressed, but the pointer has left
    bool m_ownEnabled = true;
    int m_lastButton = 0;
    int m_lastShift = 0;
    float m_lastX = 0;
    float m_lastY = 0;
    QRect m_contentRect;
    QRect m_pictureRect;
    QRect m_captionRect;

    bool m_isDefault = false;
    bool m_isCancel = false;
    QShortcut* m_returnKey = nullptr;
    QShortcut* m_enterKey = nullptr;
    QShortcut* m_escapeKey = nullptr;
};
