#pragma once
#include "platform/Picture.h"
#include "platform/PropertyBag.h"
#include "platform/Twips.h"

#include <QFont>
#include <QWidget>

#include <functional>

class QLabel;

// A text or picture link that opens its URL when clicked. With hover effects on, the text
// shows the fore colour and turns into the underlined link colour while the pointer is over it.
class HyperLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int BackStyle READ backStyle WRITE setBackStyle)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(quint32 ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool Hover READ hover WRITE setHover)
    Q_PROPERTY(quint32 LinkColor READ linkColor WRITE setLinkColor)
    Q_PROPERTY(int Style READ style WRITE setStyle)
    Q_PROPERTY(QString URL READ url WRITE setUrl)

public:
    enum { TextLink = 0, PictureLink = 1 };

    // A new instance: the defaults, with the host's display name as caption.
    explicit HyperLabel(QWidget* parent = nullptr, const Ambient& ambient = {});

    quint32 backColor() const { return m_backColor; }
    void setBackColor(quint32 colour);
    // 0 transparent, 1 opaque; anything else raises 380 ("HyperLabel.BackStyle").
    int backStyle() const { return m_backStyle; }
    void setBackStyle(int style);
    QString caption() const;
    void setCaption(const QString& caption);
    quint32 foreColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);
    QFont labelFont() const;
    void setLabelFont(const QFont& font);
    bool hover() const { return m_hover; }
    void setHover(bool on);
    quint32 linkColor() const { return m_linkColor; }
    void setLinkColor(quint32 colour);
    Picture picture() const { return m_picture; }
    void setPicture(const Picture& picture);
    // 0 text link, 1 picture link; anything else raises 380 ("HyperLabel.Style").
    int style() const { return m_style; }
    void setStyle(int style);
    QString url() const { return m_url; }
    void setUrl(const QString& url);
    // Inner size in twips.
    int scaleWidth() const { return width() * Twips::kFixedPerPixel; }
    int scaleHeight() const { return height() * Twips::kFixedPerPixel; }

    // Shows the application's About window through the hook the application set.
    void About();
    static void setAboutHandler(std::function<void()> handler);
    // Opens a URL (http, https, "www." and mailto); answers above 32 on success, 0 for an empty
    // URL and a small error number otherwise.
    int HyperJump(const QString& url);
    void Refresh();

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    bool isHovering() const { return m_hovering; }
    // The text label and the picture, for tests.
    QLabel* textLabel() const { return m_label; }
    QLabel* imageLabel() const { return m_image; }

signals:
    void AfterJump();
    void BeforeJump(bool& cancel);
    void Change();
    void Resized();
    void propertyChanged(const QString& name);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void changed(const char* name);
    void layoutControl();
    void clicked();
    void trackHover(bool over);
    void showPicture();

    Ambient m_ambient;
    QLabel* m_label = nullptr;
    QLabel* m_image = nullptr;
    Picture m_defaultPicture;
    Picture m_picture;
    bool m_busy = false;
    bool m_hovering = false;
    bool m_pressed = false;
    bool m_hover = true;
    quint32 m_backColor = 0x8000000Fu;
    quint32 m_foreColor = 0x80000012u;
    quint32 m_linkColor = 0xFF0000u;
    int m_backStyle = 1;
    int m_style = TextLink;
    QString m_url;
    bool m_ownEnabled = true;
};
