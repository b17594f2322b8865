#pragma once
#include <QSizeF>
#include "ToolbarEnums.h"
#include "clsBSButton.h"
#include "clsLogFont.h"
#include "ovcMemoryBitmap.h"
#include "platform/Picture.h"
#include "platform/PropertyBag.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The self-drawn toolbar. It paints every button into a kept image (its drawing surface, at the
// screen's device-pixel ratio); painting only copies that image to the screen. Buttons are addressed by position (1-based)
// or by key (without regard to case, the lowest position wins); every member that takes an
// Index accepts either. Errors are RuntimeError {number, source, description}; none leaves a
// Qt event handler. Lets are named SetXxx; every saved property tells the host through
// propertyChanged(name).
class ovkToolbar : public QWidget {
    Q_OBJECT
public:
    explicit ovkToolbar(QWidget* parent = nullptr);
    ~ovkToolbar() override;

    // False until the defaults or the saved properties have been applied; while False, Refresh
    // and RefreshButton draw nothing.
    bool Redraw = false;

    // Life of the control: a new control, or one loaded from its saved property set.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;
    // Reads a saved property set kept as a text file (PropertyBag::loadText; picture files
    // named in it are taken relative to the file's folder).
    static PropertyBag LoadSavedSet(const QString& path, bool* ok = nullptr);

    // The host's docking (0 = not docked); a docked toolbar never sizes itself.
    int Align() const { return m_align; }
    void SetAlign(int align) { m_align = align; }
    // The host's standard tip text (the toolbar only ever clears it or hands it a tip).
    QString ExtenderToolTipText() const { return m_extenderToolTipText; }

    // --- control-wide properties
    QFont ToolTipFont() const { return m_toolTipFont; }
    void SetToolTipFont(const std::optional<QFont>& font);
    int MousePointer() const { return m_mousePointer; }
    void SetMousePointer(int pointer);
    Picture MouseIcon() const { return m_mouseIcon; }
    void SetMouseIcon(const Picture& icon);
    bool PlaySounds() const { return m_playSounds; }
    void SetPlaySounds(bool value);
    qint16 KeyToIndex(const QVariant& Index);
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int value);
    float ScaleWidth() const { return float(width()); }
    float ScaleHeight() const { return float(height()); }
    bool BorderTop() const { return m_borderFlags[1]; }
    bool BorderLeft() const { return m_borderFlags[0]; }
    bool BorderRight() const { return m_borderFlags[2]; }
    bool BorderBottom() const { return m_borderFlags[3]; }
    void SetBorderTop(bool value) { setBorderFlag(1, value, "BorderTop"); }
    void SetBorderLeft(bool value) { setBorderFlag(0, value, "BorderLeft"); }
    void SetBorderRight(bool value) { setBorderFlag(2, value, "BorderRight"); }
    void SetBorderBottom(bool value) { setBorderFlag(3, value, "BorderBottom"); }
    void Refresh();
    int BackStyle() const { return m_backStyle; }
    void SetBackStyle(int value);
    bool DoubleTopBorder() const { return m_doubleTopBorder; }
    void SetDoubleTopBorder(bool value);
    bool DoubleBottomBorder() const { return m_doubleBottomBorder; }
    void SetDoubleBottomBorder(bool value);
    quint32 BackColor() const { return m_backColor; }
    void SetBackColor(quint32 value);
    quint32 HighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(quint32 value);
    quint32 ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(quint32 value);
    QFont Font() const { return font(); }
    void SetFont(const QFont& value);
    // The inherited setters do what SetFont and SetEnabled do (redraw and tell the host).
    void setFont(const QFont& value) { SetFont(value); }
    void setEnabled(bool value) { SetEnabled(value); }
    qint16 ButtonCount() const { return m_buttonCount; }
    qint16 AddButton();
    qint16 IsWithinButton(float X, float Y);
    void RefreshButton(const QVariant& Index, bool ButtonLowered = false, bool ForceNoBorder = false);
    int Appearance() const { return m_appearance; }
    void SetAppearance(int value);
    quint32 HighlightDarkColor() const { return m_highlightDarkColor; }
    void SetHighlightDarkColor(quint32 value);
    quint32 ShadowDarkColor() const { return m_shadowDarkColor; }
    void SetShadowDarkColor(quint32 value);

    // --- the button collection
    qint16 AddButtonEx(const QString& Key = QString(), int Style = tbbsButton, const Picture& Picture = {},
                       const QString& ToolTipText = QString(), quint32 MaskColor = 0xFF00FF,
                       bool UseMaskColor = true, const QString& Caption = QString(), bool Checked = false,
                       bool Enabled = true, float PlaceholderWidth = 0, bool Visible = true);
    qint16 DeleteButton(const QVariant& Index);
    qint16 SwapButton(const QVariant& CurIndex, const QVariant& NewIndex);
    // The live record; changes through it neither repaint nor notify. It stays valid after the
    // button is deleted.
    std::shared_ptr<clsBSButton> Button(const QVariant& Index);
    float ButtonClientLeft(const QVariant& Index);
    float ButtonClientTop(const QVariant& Index);
    float ButtonClientWidth(const QVariant& Index);
    float ButtonClientHeight(const QVariant& Index);

    // --- per-button properties
    QString ButtonCaption(const QVariant& Index);
    void SetButtonCaption(const QVariant& Index, const QString& value);
    QString ButtonDescription(const QVariant& Index);
    void SetButtonDescription(const QVariant& Index, const QString& value);
    QString ButtonToolTipText(const QVariant& Index);
    void SetButtonToolTipText(const QVariant& Index, const QString& value);
    QString ButtonKey(const QVariant& Index);
    void SetButtonKey(const QVariant& Index, const QString& value);
    bool ButtonEnabled(const QVariant& Index);
    void SetButtonEnabled(const QVariant& Index, bool value);
    bool ButtonAlwaysShowCaption(const QVariant& Index);
    void SetButtonAlwaysShowCaption(const QVariant& Index, bool value);
    bool ButtonVisible(const QVariant& Index);
    void SetButtonVisible(const QVariant& Index, bool value);
    bool ButtonUseMaskColor(const QVariant& Index);
    void SetButtonUseMaskColor(const QVariant& Index, bool value);
    quint32 ButtonMaskColor(const QVariant& Index);
    void SetButtonMaskColor(const QVariant& Index, quint32 value);
    Picture ButtonPicture(const QVariant& Index);
    void SetButtonPicture(const QVariant& Index, const Picture& value);
    Picture ButtonPictureOver(const QVariant& Index);
    void SetButtonPictureOver(const QVariant& Index, const Picture& value);
    Picture ButtonPictureDown(const QVariant& Index);
    void SetButtonPictureDown(const QVariant& Index, const Picture& value);
    bool ButtonChecked(const QVariant& Index);
    void SetButtonChecked(const QVariant& Index, bool value);
    int ButtonStyle(const QVariant& Index);
    void SetButtonStyle(const QVariant& Index, int value);
    float ButtonPlaceholderWidth(const QVariant& Index);
    void SetButtonPlaceholderWidth(const QVariant& Index, float value);
    qint16 ButtonGroupID(const QVariant& Index);
    void SetButtonGroupID(const QVariant& Index, qint16 value);

    // --- appearance, font and behaviour
    // The control's own enabled state (a disabled host window does not grey the buttons).
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool value);
    QString FontName() const { return font().family(); }
    void SetFontName(const QString& value);
    bool FontBold() const { return font().bold(); }
    void SetFontBold(bool value);
    bool FontItalic() const { return font().italic(); }
    void SetFontItalic(bool value);
    bool FontUnderline() const { return font().underline(); }
    void SetFontUnderline(bool value);
    bool FontStrikethru() const { return font().strikeOut(); }
    void SetFontStrikethru(bool value);
    float FontSize() const { return float(font().pointSizeF()); }
    void SetFontSize(float value);
    void ForceResize();
    float PictureWidth(int What = 0) const;
    float PictureHeight(int What = 0) const;
    float MouseX() const { return m_mouseX; }
    float MouseY() const { return m_mouseY; }
    bool ShowToolTips() const { return m_showToolTips; }
    void SetShowToolTips(bool value);
    int CaptionOptions() const { return m_captionOptions; }
    void SetCaptionOptions(int value);
    void ForceClick(const QVariant& Index);
    qint16 ButtonGap() const { return m_buttonGap; }
    void SetButtonGap(qint16 value);
    qint16 CurrentGroupID(qint16 GroupID);
    bool SolidChecked() const { return m_solidChecked; }
    void SetSolidChecked(bool value);
    bool ShowSeparators() const { return m_showSeparators; }
    void SetShowSeparators(bool value);
    quint32 TextColor() const { return m_textColor; }
    void SetTextColor(quint32 value);
    quint32 TextDisabledColor() const { return m_textDisabledColor; }
    void SetTextDisabledColor(quint32 value);
    bool HotTracking() const { return m_hotTracking; }
    void SetHotTracking(bool value);
    quint32 HotTrackingColor() const { return m_hotTrackingColor; }
    void SetHotTrackingColor(quint32 value);
    bool BoldOnChecked() const { return m_boldOnChecked; }
    void SetBoldOnChecked(bool value);
    int CaptionAlignment() const { return m_captionAlignment; }
    void SetCaptionAlignment(int value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    int Style() const { return m_style; }
    void SetStyle(int value);
    float FixedSize() const { return m_fixedSize; }
    void SetFixedSize(float value);
    bool DisabledText3D() const { return m_disabledText3D; }
    void SetDisabledText3D(bool value);

    // --- state the painter and the mouse handlers keep, readable for hosts and tests
    // The drawing surface, in device pixels (its devicePixelRatio is surfaceRatio()).
    const QImage& surface() const { return m_surface; }
    // Device pixels per pixel of the drawing surface: the screen's, unless set here (0 follows
    // the screen again).
    qreal surfaceRatio() const { return m_surfaceRatio > 0 ? m_surfaceRatio : devicePixelRatioF(); }
    void setSurfaceRatio(qreal ratio);
    qint16 HotButton() const { return m_hotButton; }
    qint16 PressedButton() const { return m_pressedButton; }
    bool LayoutValid() const { return m_layoutValid; }
    bool tipArmed() const { return m_tmrTip.isActive(); }
    QString tipText() const { return m_tipTag; }
    // The inset of a border side (0 left, 1 top, 2 right, 3 bottom).
    qint16 BorderInset(int side) const;
    QSize sizeHint() const override;

signals:
    void ButtonClick(int ButtonIndex, const QString& ButtonKey);
    void ButtonRightClick(int ButtonIndex, const QString& ButtonKey, bool* CancelBeep);
    void ButtonMouseOver(int ButtonIndex, const QString& ButtonKey);
    void BeforeButtonClick(int ButtonIndex, const QString& ButtonKey, bool* Cancel);
    void Click();
    void DblClick();
    void MouseUp(int Button, int Shift, float x, float Y);
    void MouseDown(int Button, int Shift, float x, float Y);
    void MouseMove(int Button, int Shift, float x, float Y);
    void Resize(float NewWidth, float NewHeight);
    void RightClick();
    // The property-changed notice: the saved property set needs writing again.
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The largest picture of one kind (0 normal, 1 hover, 2 down) over the buttons.
    QSizeF largestPicture(int What) const;
    [[noreturn]] void RaiseError(const QString& procName, long number, const QString& description) const;
    [[noreturn]] void RaiseInvalidIndex(const QString& procName) const;
    clsBSButton& slot(int index, const char* procName);
    clsBSButton& slotAt(const QVariant& Index, const char* procName, int* position = nullptr);
    void notice(const QString& name) { emit propertyChanged(name); }
    QColor colour(quint32 ole) const;
    QFont ambientFont() const;
    void setBorderFlag(int side, bool value, const char* name);
    bool isVertical() const { return width() < height(); }
    bool pointerOver(int index) const;
    bool captionShown(const clsBSButton& b) const;
    void ensureSurface();
    QFontMetricsF metrics(const QFont& f) const;
    void DrawControlBorder();
    void ResetHotButton(const QVariant& Index);
    void ApplyGroupCheck(int index);
    void relayout();
    void repaintOne(int position, bool withFlag);
    void refreshSafely();
    void setFontAttribute(const std::function<void(QFont&)>& change);

    // mouse paths (x, y in pixels; button and shift as the events give them)
    void onMouseMove(int button, int shift, float x, float y);
    void onMouseDown(int button, int shift, float x, float y);
    void onMouseUp(int button, int shift, float x, float y);
    void onPointerLeft();
    void ResetTip();
    void ArmTip(const QString& text);
    void tipElapsed();
    void checkPointer();

    QImage m_surface;
    qreal m_surfaceRatio = 0;
    std::vector<std::shared_ptr<clsBSButton>> m_buttons; // slots 0..ButtonCount, slot 0 unused
    qint16 m_buttonCount = 0;
    qint16 m_buttonGap = 0;
    int m_appearance = ifcaStandard;
    quint32 m_backColor = 0x8000000F;
    quint32 m_highlightColor = 0x80000014;
    quint32 m_shadowColor = 0x80000010;
    quint32 m_highlightDarkColor = 0x80000016;
    quint32 m_shadowDarkColor = 0x80000015;
    quint32 m_textColor = 0x80000008;
    quint32 m_textDisabledColor = 0x80000011;
    quint32 m_hotTrackingColor = 0x8000000D;
    int m_borderStyle = tbbsRaised;
    std::array<bool, 4> m_borderFlags{true, true, true, true};
    bool m_doubleTopBorder = false;
    bool m_doubleBottomBorder = false;
    bool m_playSounds = true;
    bool m_hotTracking = false;
    int m_captionOptions = iftoShowLabels;
    bool m_solidChecked = false;
    bool m_showSeparators = false;
    bool m_boldOnChecked = false;
    bool m_autoSize = false;
    int m_captionAlignment = ifcaCaptionOnRight;
    QFont m_toolTipFont;
    int m_style = tbtsVariable;
    float m_fixedSize = 0;
    bool m_disabledText3D = true;
    int m_backStyle = tbbkOpaque;
    bool m_showToolTips = true;
    int m_mousePointer = 0;
    Picture m_mouseIcon;
    float m_mouseX = 0;
    float m_mouseY = 0;
    bool m_mouseIsDown = false;
    qint16 m_hotButton = 0;
    qint16 m_pressedButton = 0;
    qint16 m_pointerButton = 0;
    bool m_repaintingOne = false;
    bool m_clickRaised = false;
    bool m_layoutValid = false;
    bool m_afterDoubleClick = false;
    int m_align = 0;
    int m_neededExtent = 0;
    QString m_extenderToolTipText;
    ovcMemoryBitmap m_ditherBitmap;
    clsLogFont m_captionLogFont;
    QTimer m_tmrTip;
    QTimer m_tmrCheck;
    QString m_tipTag;
};
