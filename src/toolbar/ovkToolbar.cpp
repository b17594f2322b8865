/*
 * A toolbar widget that lays its buttons out along one axis and draws the border, buttons,
 * pictures and captions into an off-screen image, m_surface, which paintEvent then copies to the
 * screen. Refresh rebuilds the whole surface: it recomputes each button's Client rectangle, paints
 * each button through RefreshButton, may resize the widget once for AutoSize, and sets the
 * transparency mask. RefreshButton repaints one button from the rectangle the last Refresh stored,
 * so Refresh must run first. Most property setters store their value, call Refresh and then
 * notice. Buttons are addressed by a 1-based number or by their Key through KeyToIndex and slot.
 * Bad input raises a RuntimeError, which the event handlers and timer callbacks swallow.
 */
#include "ovkToolbar.h"
#include "platform/MousePointer.h"

#include "LegacyNumber.h"
#include "platform/OleColor.h"
#include "basGDI.h"
#include "basTovanIFceComp.h"
#include "ovcPaintEffects.h"
#include "platform/RuntimeError.h"

#include <QApplication>
#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {
// Whole pixels, held to a range where sums of a few positions and sizes stay in int.
int px(float v)
{
    // Limiting to ±2^28 leaves room for sums of several values below INT_MAX (about 2^31). NaN
    // fails the first test and gives 0, and -inf gives -2^28. lround rounds halves away from zero,
    // so 2.5 gives 3 and -2.5 gives -3.
    constexpr float kLimit = 1 << 28;
    if (!(v > -kLimit))
        return std::isnan(v) ? 0 : -(1 << 28);
    return v < kLimit ? static_cast<int>(std::lround(v)) : (1 << 28);
}
}

namespace {
// The surface in its own pixels, for the transparent background's mask: a pixel is the back
// colour only when all of its device pixels are.
QImage pixelsOf(const QImage& surface, QRgb back)
{
    // At ratio 1 the surface is already in widget pixels. Otherwise the size is rounded up, so 151
    // device pixels at ratio 1.5 give ceil(100.67) = 101 widget pixels.
    const qreal ratio = surface.devicePixelRatio();
    if (ratio == 1)
        return surface;
    const int w = int(std::ceil(surface.width() / ratio)), h = int(std::ceil(surface.height() / ratio));
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Each widget pixel covers device rows and columns from toDevice(v) up to toDevice(v + 1),
        // clamped to the surface. The last widget pixel can reach past the edge.
        const int y0 = ovcPaintEffects::toDevice(y, ratio), y1 = std::min(ovcPaintEffects::toDevice(y + 1, ratio), surface.height());
        for (int x = 0; x < w; ++x) {
            const int x0 = ovcPaintEffects::toDevice(x, ratio), x1 = std::min(ovcPaintEffects::toDevice(x + 1, ratio), surface.width());
            // The scan stops at the first device pixel that differs from back and keeps that
            // colour. An empty range leaves the pixel as back.
            QRgb c = back;
            for (int dy = y0; dy < y1 && c == back; ++dy)
                for (int dx = x0; dx < x1 && c == back; ++dx)
                    c = surface.pixel(dx, dy);
            out.setPixel(x, y, c);
        }
    }
    return out;
}
}

// Q_INIT_RESOURCE can't be used inside a namespace, so it is called from this file-scope function.
static void initToolbarResources()
{
    Q_INIT_RESOURCE(toolbar);
}

ovkToolbar::ovkToolbar(QWidget* parent) : QWidget(parent)
{
    initToolbarResources();
    setObjectName(QStringLiteral("ovkToolbar"));
    setMouseTracking(true);
    // This attribute tells Qt the widget paints every pixel itself, so paintEvent has to cover the
    // whole rectangle, even when there is no surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Slot 0 exists so that button numbers can run from 1 to m_buttonCount as vector indices. Its
    // record is created on first use, like every other slot.
    m_buttons.resize(1);
    // If the DITHER resource can't be loaded, the built-in 8 x 8 checkerboard is used instead.
    if (!m_ditherBitmap.CreateByResource(QStringLiteral("DITHER")))
        m_ditherBitmap.CreateByPicture(Picture::bitmap(ovcPaintEffects::checkerPattern()));
    // This rotated font draws vertical-toolbar captions.
    m_captionLogFont.setRotation(90);
    m_tmrTip.setSingleShot(true);
    // The tooltip timer fires once, 1000 ms after being started. The pointer check repeats every
    // 10 ms while running.
    m_tmrTip.setInterval(1000);
    m_tmrCheck.setInterval(10);
    connect(&m_tmrTip, &QTimer::timeout, this, [this] {
        // Exceptions must not escape into Qt's event loop, so errors in the timer callbacks are
        // dropped.
        try {
            tipElapsed();
        } catch (...) {
        }
    });
    connect(&m_tmrCheck, &QTimer::timeout, this, [this] {
        try {
            checkPointer();
        } catch (...) {
        }
    });
}

ovkToolbar::~ovkToolbar()
{
    m_captionLogFont.setLOGFONT(std::nullopt);
    m_ditherBitmap.ClearUp();
    // With Redraw false, Refresh and RefreshButton return at once for the rest of the teardown.
    Redraw = false;
    m_tmrCheck.stop();
    m_tmrTip.stop();
    m_buttons.clear();
    basTovanIFceComp::HideToolTip();
}

// ---------------------------------------------------------------- errors and indices

void ovkToolbar::RaiseError(const QString& procName, long number, const QString& description) const
{
    // The source is prefixed with "ovkToolbar:". An empty description is replaced by the standard
    // text for the error number.
    throw RuntimeError(number, errorSource(QStringLiteral("ovkToolbar:") + procName),
                       description.isEmpty() ? RuntimeError::standardText(number) : description);
}

void ovkToolbar::RaiseInvalidIndex(const QString& procName) const
{
    RaiseError(procName, 9, QStringLiteral("Invalid Key or Index value"));
}

clsBSButton& ovkToolbar::slot(int index, const char* procName)
{
    // Index 0 passes this check. The bound on m_buttons.size() also guards against a count larger
    // than the vector.
    if (index < 0 || index > m_buttonCount || index >= int(m_buttons.size()))
        RaiseError(QLatin1String(procName), 9, QString());
    auto& record = m_buttons[static_cast<size_t>(index)];
    // An empty slot gets a default-constructed button, so a valid index always yields a usable
    // record.
    if (!record)
        record = std::make_shared<clsBSButton>();
    return *record;
}

clsBSButton& ovkToolbar::slotAt(const QVariant& Index, const char* procName, int* position)
{
    const int i = KeyToIndex(Index);
    // The position is written before slot checks the range, so it is set even when slot then
    // raises.
    if (position)
        *position = i;
    return slot(i, procName);
}

qint16 ovkToolbar::KeyToIndex(const QVariant& Index)
{
    // Any nonzero numeric value is taken as an index, so a Key that reads as a number, such as
    // "12", can never be matched by key. For example, "3" gives 3. No range check happens here;
    // slot does it later.
    const QString text = LegacyNumber::text(Index);
    const double number = LegacyNumber::val(text);
    if (number != 0) {
        const auto index = LegacyNumber::toInt16(number);
        // A number that doesn't fit in qint16 raises error 6.
        if (!index)
            RaiseError(QStringLiteral("KeyToIndex"), 6, QString());
        return *index;
    }
    // Keys are compared without regard to case, so "save" finds the Key "Save". The first match in
    // index order wins.
    for (int i = 1; i <= m_buttonCount; ++i) {
        if (slot(i, "KeyToIndex").Key.compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<qint16>(i);
    }
    // A zero Index resolves to 0. Any other unmatched text raises 35601.
    if (!LegacyNumber::isNumberZero(Index))
        RaiseError(QStringLiteral("KeyToIndex"), 35601, QStringLiteral("Element not found. Key is missing or illegal."));
    return 0;
}

// ---------------------------------------------------------------- helpers

QColor ovkToolbar::colour(quint32 ole) const
{
    return OleColor::toQColor(ole);
}

QFont ovkToolbar::ambientFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

qint16 ovkToolbar::BorderInset(int side) const
{
    // Sides are 0 left, 1 top, 2 right and 3 bottom, matching the flags used in DrawControlBorder.
    // The result is at least 1. For example, a top side with its flag set, in Frame style, with a
    // double top border, gives 1 + 1 + 1 + 1 = 4.
    if (side < 0 || side > 3)
        return 1;
    int inset = m_borderFlags[static_cast<size_t>(side)] ? 1 : 0;
    if (m_borderStyle == tbbsFrame || m_borderStyle == tbbsInsetButton || m_borderStyle == tbbsRaisedButton)
        inset += 1;
    if (side == 1 && m_doubleTopBorder)
        inset += 1;
    if (side == 3 && m_doubleBottomBorder)
        inset += 1;
    return static_cast<qint16>(inset + 1);
}

bool ovkToolbar::pointerOver(int index) const
{
    // Both conditions must hold: the tracked pointer button is this one, and the mouse is still
    // over the window.
    return m_pointerButton == index && basTovanIFceComp::IsMouseOverWindow(this);
}

bool ovkToolbar::captionShown(const clsBSButton& b) const
{
    return !b.Caption.isEmpty()
           && (m_captionOptions == iftoShowLabels || (m_captionOptions == iftoSelectedLabels && b.AlwaysShowCaption));
}

QFontMetricsF ovkToolbar::metrics(const QFont& f) const
{
    // When the surface exists, text is measured against it, so widths match the device the text is
    // drawn on.
    return m_surface.isNull() ? QFontMetricsF(f) : QFontMetricsF(f, &m_surface);
}

void ovkToolbar::ensureSurface()
{
    const qreal ratio = surfaceRatio();
    const QSize s(std::max(0, width()), std::max(0, height()));
    // The device size scales each logical dimension. The image is reallocated only when that size
    // or the ratio changes, and an empty widget gets a null image.
    const QSize device(ovcPaintEffects::toDevice(s.width(), ratio), ovcPaintEffects::toDevice(s.height(), ratio));
    if (m_surface.size() != device || (!m_surface.isNull() && m_surface.devicePixelRatio() != ratio)) {
        m_surface = s.isEmpty() ? QImage() : QImage(device, QImage::Format_RGB32);
        m_surface.setDevicePixelRatio(ratio);
    }
}

void ovkToolbar::setSurfaceRatio(qreal ratio)
{
    // Negative ratios are clamped to 0 before the surface is redrawn.
    m_surfaceRatio = std::max<qreal>(ratio, 0);
    refreshSafely();
}

QSize ovkToolbar::sizeHint() const
{
    // An empty or invalid size falls back to 100 x 30.
    return size().isValid() && !size().isEmpty() ? size() : QSize(100, 30);
}

// ---------------------------------------------------------------- Qt events

void ovkToolbar::paintEvent(QPaintEvent*)
{
    // On a screen of another device-pixel ratio the surface is drawn again at that ratio.
    if (!m_surface.isNull() && m_surface.devicePixelRatio() != surfaceRatio())
        refreshSafely();
    QPainter p(this);
    if (m_surface.isNull()) {
        // With no surface, as for a zero-size widget, the opaque widget still has to paint, so it
        // is filled with the palette's button colour.
        p.fillRect(rect(), palette().color(QPalette::Button));
        return;
    }
    p.drawImage(0, 0, m_surface);
}

void ovkToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    try {
        // Refresh runs before Resize is emitted, so handlers see the new layout. Errors are
        // swallowed because an event handler can't raise them.
        Refresh();
        emit Resize(ScaleWidth(), ScaleHeight());
    } catch (...) {
    }
}

void ovkToolbar::refreshSafely()
{
    try {
        Refresh();
    } catch (...) {
    }
}

// ---------------------------------------------------------------- model properties

void ovkToolbar::SetToolTipFont(const std::optional<QFont>& font)
{
    // A missing font raises 424 and keeps the current font.
    if (!font)
        RaiseError(QStringLiteral("ToolTipFont"), 424, QString());
    m_toolTipFont = *font;
    notice(QStringLiteral("ToolTipFont"));
}

void ovkToolbar::SetMousePointer(int pointer)
{
    m_mousePointer = static_cast<qint16>(pointer);
    // The icon image is passed only when one is loaded; otherwise an empty image is passed.
    MousePointer::apply(this, m_mousePointer, m_mouseIcon.hasImage() ? m_mouseIcon.image() : QImage());
    notice(QStringLiteral("MousePointer"));
}

void ovkToolbar::SetMouseIcon(const Picture& icon)
{
    m_mouseIcon = icon;
    // The cursor is re-applied only while the pointer is 99, and only if the new icon has an
    // image.
    if (m_mousePointer == 99 && m_mouseIcon.hasImage())
        MousePointer::apply(this, m_mousePointer, m_mouseIcon.image());
    notice(QStringLiteral("MouseIcon"));
}

void ovkToolbar::SetPlaySounds(bool value)
{
    m_playSounds = value;
    notice(QStringLiteral("PlaySounds"));
}

void ovkToolbar::SetBorderStyle(int value)
{
    if (value < tbbsNone || value > tbbsRaisedButton) {
        // An out-of-range value is still noticed, then raises 380 without being stored.
        notice(QStringLiteral("BorderStyle"));
        RaiseError(QStringLiteral("BorderStyle"), 380, QString());
    }
    m_borderStyle = value;
    // Frame style turns all four sides on and both double borders off. setBorderFlag and the
    // double-border setters keep it that way while Frame is current.
    if (value == tbbsFrame) {
        m_doubleTopBorder = false;
        m_doubleBottomBorder = false;
        m_borderFlags = {true, true, true, true};
    }
    Refresh();
    notice(QStringLiteral("BorderStyle"));
}

void ovkToolbar::setBorderFlag(int side, bool value, const char* name)
{
    // Under Frame style a side can't be switched off.
    m_borderFlags[static_cast<size_t>(side)] = value || m_borderStyle == tbbsFrame;
    Refresh();
    notice(QLatin1String(name));
}

void ovkToolbar::SetBackStyle(int value)
{
    // Only the transparent and opaque values are accepted. Anything else raises 380 and is not
    // stored.
    if (value != tbbkTransparent && value != tbbkOpaque)
        RaiseError(QStringLiteral("BackStyle"), 380, QString());
    m_backStyle = value;
    notice(QStringLiteral("BackStyle"));
    Refresh();
}

void ovkToolbar::SetDoubleTopBorder(bool value)
{
    // A double top border is refused under Frame style. A true value still turns the top side on
    // through SetBorderTop.
    m_doubleTopBorder = value && m_borderStyle != tbbsFrame;
    Refresh();
    notice(QStringLiteral("DoubleTopBorder"));
    if (value)
        SetBorderTop(true);
}

void ovkToolbar::SetDoubleBottomBorder(bool value)
{
    m_doubleBottomBorder = value && m_borderStyle != tbbsFrame;
    Refresh();
    notice(QStringLiteral("DoubleBottomBorder"));
    if (value)
        SetBorderBottom(true);
}

void ovkToolbar::SetBackColor(quint32 value)
{
    m_backColor = value;
    Refresh();
    notice(QStringLiteral("BackColor"));
}

void ovkToolbar::SetHighlightColor(quint32 value)
{
    m_highlightColor = value;
    Refresh();
    notice(QStringLiteral("HighlightColor"));
}

void ovkToolbar::SetShadowColor(quint32 value)
{
    m_shadowColor = value;
    Refresh();
    notice(QStringLiteral("ShadowColor"));
}

void ovkToolbar::SetFont(const QFont& value)
{
    QWidget::setFont(value);
    Refresh();
    notice(QStringLiteral("Font"));
}

void ovkToolbar::SetAppearance(int value)
{
    m_appearance = value;
    Refresh();
    notice(QStringLiteral("Appearance"));
}

void ovkToolbar::SetHighlightDarkColor(quint32 value)
{
    m_highlightDarkColor = value;
    Refresh();
    notice(QStringLiteral("HighlightDarkColor"));
}

void ovkToolbar::SetShadowDarkColor(quint32 value)
{
    m_shadowDarkColor = value;
    Refresh();
    notice(QStringLiteral("ShadowDarkColor"));
}

qint16 ovkToolbar::AddButton()
{
    return AddButtonEx(QString(), tbbsButton, Picture(), QString(), 0xFF00FF, true, QString(), false, true, 0, true);
}

// The hit test includes the last pixel. A button at left 10 with width 24 covers X from 10 to 33.
// Hidden buttons are skipped, and the lowest matching index is returned.
qint16 ovkToolbar::IsWithinButton(float X, float Y)
{
    for (int i = 1; i <= m_buttonCount; ++i) {
        const clsBSButton& b = slot(i, "IsWithinButton");
        if (!b.Visible)
            continue;
        if (b.ClientLeft <= X && X <= b.ClientLeft + b.ClientWidth - 1 && b.ClientTop <= Y
            && Y <= b.ClientTop + b.ClientHeight - 1)
            return static_cast<qint16>(i);
    }
    return 0;
}

void ovkToolbar::ResetHotButton(const QVariant& Index)
{
    try {
        const int i = KeyToIndex(Index);
        // Indices outside 1..m_buttonCount, and any errors, are ignored.
        if (i < 1 || i > m_buttonCount)
            return;
        slot(i, "ResetHotButton");
        // ForceNoBorder removes the hover edge of an unchecked flat button. Standard-appearance
        // buttons keep their edges.
        RefreshButton(i, false, true);
        basTovanIFceComp::HideToolTip();
        m_extenderToolTipText.clear();
    } catch (...) {
    }
}

// ---------------------------------------------------------------- layout

void ovkToolbar::DrawControlBorder()
{
    const int W = width(), H = height();
    const QColor hl = colour(m_highlightColor), sh = colour(m_shadowColor);
    switch (m_borderStyle) {
    case tbbsInset:
    case tbbsRaised: {
        // Inset draws top and left in shadow and right and bottom in highlight; Raised swaps the
        // two.
        const QColor c1 = m_borderStyle == tbbsInset ? sh : hl;
        const QColor c2 = m_borderStyle == tbbsInset ? hl : sh;
        if (m_borderFlags[1])
            basGDI::Line(m_surface, 0, 0, W - 1, 0, c1);
        if (m_borderFlags[2])
            basGDI::Line(m_surface, W - 1, 0, W - 1, H - 1, c2);
        if (m_borderFlags[3])
            basGDI::Line(m_surface, 0, H - 1, W, H - 1, c2);
        if (m_borderFlags[0])
            basGDI::Line(m_surface, 0, 0, 0, H - 1, c1);
        // The double top border overwrites row 0 with shadow and draws highlight on row 1.
        if (m_doubleTopBorder) {
            basGDI::Line(m_surface, 0, 0, W, 0, sh);
            basGDI::Line(m_surface, 0, 1, W - 1, 1, hl);
        }
        if (m_doubleBottomBorder) {
            basGDI::Line(m_surface, 0, H - 1, W, H - 1, hl);
            basGDI::Line(m_surface, 1, H - 2, W - 1, H - 2, sh);
        }
        break;
    }
    case tbbsFrame:
        // Frame style draws two boxes offset by one pixel: highlight at (1, 1), then shadow at (0,
        // 0).
        basGDI::Box(m_surface, 1, 1, W - 1, H - 1, hl);
        basGDI::Box(m_surface, 0, 0, W - 2, H - 2, sh);
        break;
    case tbbsInsetButton:
        // Button styles draw two nested 3-D boxes. The inner box uses the dark colours.
        basGDI::Draw3DBox(m_surface, 0, 0, W, H, sh, hl);
        basGDI::Draw3DBox(m_surface, 1, 1, W - 2, H - 2, colour(m_shadowDarkColor), colour(m_highlightDarkColor));
        break;
    case tbbsRaisedButton:
        basGDI::Draw3DBox(m_surface, 0, 0, W, H, hl, colour(m_shadowDarkColor));
        basGDI::Draw3DBox(m_surface, 1, 1, W - 2, H - 2, colour(m_highlightDarkColor), sh);
        break;
    default:
        break;
    }
}

void ovkToolbar::Refresh()
{
    if (!Redraw)
        return;
    ensureSurface();
    const QColor back = colour(m_backColor);
    // The surface is cleared only with a valid back colour. The ensureSurface call just before may
    // have left a freshly allocated, unfilled image.
    if (!m_surface.isNull() && back.isValid())
        m_surface.fill(back);
    basTovanIFceComp::HideToolTip();
    m_extenderToolTipText.clear();
    m_tmrTip.stop();
    DrawControlBorder();

    // Layout starts inside the left and top insets. `available` is the extent across the toolbar
    // inside the borders. For example, a horizontal toolbar 30 high with insets 2 and 1 gives 27.
    float x = BorderInset(0), y = BorderInset(1);
    const bool vertical = isVertical();
    const float available = vertical ? ScaleWidth() - float(BorderInset(0) + BorderInset(2))
                                     : ScaleHeight() - float(BorderInset(1) + BorderInset(3));
    const float current = vertical ? ScaleHeight() : ScaleWidth();
    float needed = 0;
    const QColor hl = colour(m_highlightColor), sh = colour(m_shadowColor);
    const int count = m_buttonCount;
    for (int i = 1; i <= count; ++i) {
        clsBSButton& b = slot(i, "Refresh");
        if (!b.Visible)
            continue;
        float length;
        if (m_style == tbtsFixed) {
            // In fixed style every visible button gets m_fixedSize, whatever its caption or style.
            length = m_fixedSize;
        } else {
            // Buttons default to a length equal to `available`. Placeholders use their own size
            // when it is nonzero, and separators are 6.
            length = (b.Style == tbbsPlaceholder && b.PlaceholderSize != 0) ? b.PlaceholderSize : available;
            if (b.Style == tbbsSeparator)
                length = 6;
            if (captionShown(b)) {
                QFont f = font();
                // The caption is measured in bold whenever bold-on-checked is on, so a button's
                // width doesn't change when it is checked. For example, a 40-pixel caption gives
                // 27 + 40 + 5 = 72 horizontally.
                if (m_boldOnChecked)
                    f.setBold(true);
                length += float(metrics(f).horizontalAdvance(b.Caption)) + (vertical ? 3 : 5);
            }
        }
        b.ClientLeft = x;
        b.ClientTop = y;
        if (vertical) {
            b.ClientWidth = available;
            b.ClientHeight = length;
        } else {
            b.ClientWidth = length;
            b.ClientHeight = available;
        }
        // During a full refresh, unchecked plain buttons are flagged so that RefreshButton leaves
        // off their flat edges.
        m_repaintingOne = b.Style == tbbsButton && !b.Checked;
        RefreshButton(i, false, false);
        const float w = b.ClientWidth, h = b.ClientHeight;
        // Gap separators are drawn only for flat appearance with a gap of at least 4. They are a
        // shadow and a highlight line at m = gap / 2 - 1 past the button; a gap of 6 puts them 2
        // and 3 pixels past its edge.
        if (m_buttonGap >= 4 && m_showSeparators && m_appearance == ifcaFlat) {
            const int m = m_buttonGap / 2 - 1;
            if (!vertical) {
                basGDI::Line(m_surface, px(x + w) + m, px(y), px(x + w) + m, px(y + h), sh);
                basGDI::Line(m_surface, px(x + w) + m + 1, px(y), px(x + w) + m + 1, px(y + h), hl);
            } else {
                basGDI::Line(m_surface, px(x), px(y + h) + m, px(x + w), px(y + h) + m, sh);
                basGDI::Line(m_surface, px(x), px(y + h) + m + 1, px(x + w), px(y + h) + m + 1, hl);
            }
        }
        if (!vertical) {
            x = x + w + m_buttonGap;
            // Horizontally, the needed width is the next button's left plus the left inset for the
            // far border.
            needed = x + BorderInset(0);
        } else {
            // Vertically, each step also adds the top inset, and `needed` is the next button's
            // top.
            y = y + h + m_buttonGap + BorderInset(1);
            needed = y;
        }
    }
    m_repaintingOne = false;
    // This stores `needed` in whole pixels.
    m_neededExtent = px(needed);

    // AutoSize resizes the widget once, only when alignment is 0, to the extent the buttons need.
    // m_layoutValid stops the nested Refresh, and the resize event it causes, from resizing again.
    // The nested call has already set the mask and update, so this call returns.
    if (m_autoSize && needed != current && m_align == 0 && !m_layoutValid) {
        m_layoutValid = true;
        const int extent = std::max(0, px(needed));
        if (!vertical)
            resize(extent, height());
        else
            resize(width(), extent);
        Refresh();
        return;
    }

    if (m_backStyle == tbbkTransparent && !m_surface.isNull() && back.isValid()) {
        // The mask is built from the pixels exactly equal to the back colour, worked out in widget
        // pixels because setMask takes widget coordinates.
        const QImage maskImage = pixelsOf(m_surface, back.rgb()).createMaskFromColor(back.rgb(), Qt::MaskInColor);
        setMask(QBitmap::fromImage(maskImage));
    } else if (!mask().isEmpty()) {
        clearMask();
    }
    update();
}

// ---------------------------------------------------------------- painter

void ovkToolbar::RefreshButton(const QVariant& Index, bool ButtonLowered, bool ForceNoBorder)
{
    // The index is resolved, and may raise, even while drawing is switched off.
    const int i = KeyToIndex(Index);
    if (!Redraw)
        return;
    clsBSButton& b = slot(i, "RefreshButton");
    // Hidden buttons, and toolbars without a surface, draw nothing. The button's rectangle comes
    // from the last Refresh.
    if (!b.Visible || m_surface.isNull())
        return;
    const int L = px(b.ClientLeft), T = px(b.ClientTop), W = px(b.ClientWidth), H = px(b.ClientHeight);
    // Separators always keep their mark, even under ForceNoBorder.
    if (b.Style == tbbsSeparator)
        ForceNoBorder = false;
    const bool vertical = isVertical();
    const bool disabled = !Enabled() || !b.Enabled;
    const bool over = pointerOver(i);
    const QColor back = colour(m_backColor), hl = colour(m_highlightColor), sh = colour(m_shadowColor);
    const QColor hlDark = colour(m_highlightDarkColor), shDark = colour(m_shadowDarkColor);

    // Each repaint starts from the back colour, then a checked button not under the pointer gets
    // the dither pattern in highlight over back.
    basGDI::FilledBox(m_surface, L, T, L + W - 1, T + H - 1, back);
    if (b.Checked && !over)
        ovcPaintEffects::PaintCheckedPattern(m_surface, m_ditherBitmap.image(), L, T, W, H, hl, back);
    // The content shifts by 1 for a checked button and 1 more while it is lowered with the mouse
    // down, at most 2, so it looks pressed.
    const int o = (b.Checked ? 1 : 0) + (ButtonLowered && m_mouseIsDown ? 1 : 0);

    auto separatorMark = [&] {
        if (!vertical) {
            basGDI::Line(m_surface, L + 2, T, L + 2, T + H, sh);
            basGDI::Line(m_surface, L + 3, T, L + 3, T + H, hl);
        } else {
            basGDI::Line(m_surface, L, T + 2, L + W, T + 2, sh);
            basGDI::Line(m_surface, L, T + 3, L + W, T + 3, hl);
        }
    };
    auto sunken = [&] {
        if (m_solidChecked) {
            basGDI::DrawEdgeLines(m_surface, L, T, W - 1, H - 1, shDark, hl);
            basGDI::DrawEdgeLines(m_surface, L + 1, T + 1, W - 3, H - 3, sh, hlDark);
        } else {
            basGDI::DrawEdgeLines(m_surface, L, T, W - 1, H - 1, sh, hl);
        }
    };
    // Raised state: standard appearance draws two nested edges on plain buttons. Flat appearance
    // draws one edge only when neither ForceNoBorder nor the full-refresh flag is set.
    if (!ButtonLowered && !b.Checked) {
        if (m_appearance == ifcaStandard) {
            if (b.Style == tbbsButton) {
                basGDI::DrawEdgeLines(m_surface, L, T, W - 1, H - 1, hl, shDark);
                basGDI::DrawEdgeLines(m_surface, L + 1, T + 1, W - 3, H - 3, hlDark, sh);
            }
        } else if (!ForceNoBorder && !m_repaintingOne) {
            if (b.Style == tbbsButton)
                basGDI::DrawEdgeLines(m_surface, L, T, W - 1, H - 1, hl, sh);
            else if (b.Style == tbbsSeparator)
                separatorMark();
        }
    } else if (m_appearance == ifcaFlat) {
        // Lowered or checked flat buttons get the sunken edges, unless ForceNoBorder, or the
        // full-refresh flag, is in force on an unchecked, non-solid button other than the hot
        // button.
        if (b.Checked || m_solidChecked || (!ForceNoBorder && (!m_repaintingOne || m_hotButton == i))) {
            if (b.Style == tbbsButton)
                sunken();
            else if (b.Style == tbbsSeparator)
                separatorMark();
        }
    } else if (b.Style == tbbsButton) {
        basGDI::DrawEdgeLines(m_surface, L, T, W - 1, H - 1, shDark, hl);
        basGDI::DrawEdgeLines(m_surface, L + 1, T + 1, W - 3, H - 3, sh, hlDark);
    }

    // Picture
    const Picture* chosen = &b.APicture(0);
    // Picture 1 replaces picture 0 while the pointer is over the button. Picture 2 overrides both
    // when the button is lowered or checked.
    if (!b.APicture(1).isNothing() && over)
        chosen = &b.APicture(1);
    if ((ButtonLowered || b.Checked) && !b.APicture(2).isNothing())
        chosen = &b.APicture(2);
    int pw = 0, ph = 0;
    if (chosen->hasImage()) {
        pw = chosen->size().width();
        ph = chosen->size().height();
        int x, y;
        if (vertical) {
            // On a vertical toolbar the picture is centred across the whole control width rather
            // than the button's. With a caption it sits near the button's bottom, below the
            // caption.
            x = int(std::floor((ScaleWidth() - float(pw)) / 2)) + o;
            if (b.Caption.isEmpty())
                y = int(std::floor(float(H - ph) / 2)) + T + o;
            else
                y = (T + H + o) - (ph + BorderInset(1) + 3);
        } else {
            // The picture is centred in the button, then moved away from the caption side. For
            // example, with L 10, W 40, pw 16 and o 0, x = 12 + 10 = 22.
            x = int(std::floor(float(W - pw) / 2)) + L + o;
            y = int(std::floor(float(H - ph) / 2)) + T + o;
            if (!b.Caption.isEmpty()) {
                switch (m_captionAlignment) {
                case ifcaCaptionOnTop: y = (T + H + o) - (BorderInset(1) + 2 + ph); break;
                case ifcaCaptionOnBottom: y = T + BorderInset(1) + 2 + o; break;
                case ifcaCaptionOnLeft: x = (L + W + o) - (BorderInset(0) + 2 + pw); break;
                case ifcaCaptionOnRight: x = L + BorderInset(0) + 4 + o; break;
                default: break;
                }
            }
        }
        const QColor mask = colour(b.MaskColor);
        // Disabled pictures are embossed. Icons, or buttons without UseMaskColor, are copied as
        // they are; otherwise mask-colour pixels are left out.
        if (disabled)
            ovcPaintEffects::PaintDisabledPicture(m_surface, *chosen, x, y, pw, ph, 0, 0, mask);
        else if (chosen->isIcon() || !b.UseMaskColor)
            ovcPaintEffects::PaintStandardPicture(m_surface, *chosen, x, y, pw, ph, 0, 0);
        else
            ovcPaintEffects::PaintTransparentPicture(m_surface, *chosen, x, y, pw, ph, 0, 0, mask);
    } else {
        pw = ph = 0;
    }

    // Caption
    if (captionShown(b)) {
        QColor textColour;
        if (disabled)
            textColour = colour(m_disabledText3D ? m_highlightColor : m_textDisabledColor);
        else
            textColour = colour(m_hotTracking && over ? m_hotTrackingColor : m_textColor);
        QFont f = font();
        if (b.Checked && m_boldOnChecked)
            f.setBold(true);
        const QFontMetricsF fm = metrics(f);
        const double tw = fm.horizontalAdvance(b.Caption), th = fm.height();
        auto drawOnce = [&](int d, const QColor& c) {
            // An invalid colour draws nothing.
            if (!c.isValid())
                return;
            if (vertical) {
                m_captionLogFont.setLOGFONT(f);
                // Vertical captions use the rotated font, centred across the control and placed
                // above the picture.
                const double cx = std::floor((ScaleWidth() - th) / 2) + o + d;
                const double cy = double(T + H + o + d) - double(ph + BorderInset(1) + 6);
                QPainter p(&m_surface);
                p.setPen(c);
                m_captionLogFont.draw(p, QPointF(cx, cy), b.Caption);
                return;
            }
            const int bi = BorderInset(1), bl = BorderInset(0);
            double l = 0, t = 0, w = 0, h = 0;
            switch (m_captionAlignment) {
            case ifcaCaptionOnTop: l = L + o + d; t = T + bi + 2 + o + d; w = W; h = th; break;
            case ifcaCaptionOnBottom: l = L + o + d; t = (T + H + o) - (bi + th + 2) + d; w = W; h = th; break;
            case ifcaCaptionOnLeft: l = L + bl + 2 + o + d; t = T + o + d; w = tw; h = H + o; break;
            // Any other alignment puts the caption to the right of the picture: past its width
            // plus 5, the left inset and 2.
            default: l = L + pw + 5 + bl + 2 + o + d; t = T + o + d; w = tw; h = H + o; break;
            }
            basGDI::DrawTextInRect(m_surface, b.Caption, l, t, w, h,
                                   basGDI::DT_CENTER | basGDI::DT_VCENTER | basGDI::DT_SINGLELINE, f, c);
        };
        // 3-D disabled text is drawn in highlight one pixel down-right, then in shadow in place,
        // giving an engraved look.
        if (disabled && m_disabledText3D) {
            drawOnce(1, textColour);
            drawOnce(0, sh);
        } else {
            drawOnce(0, textColour);
        }
    }
    // Only this button's rectangle is scheduled for repainting, in widget coordinates.
    update(QRect(L, T, W, H));
}
