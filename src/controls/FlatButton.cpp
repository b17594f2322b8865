/*
 * A flat button drawn by its own code. Each paint lays out the picture and caption inside a
 * 4-pixel inset, then draws the background, picture, focus rectangle, caption and frame. The frame
 * is chosen from the pressed, hover, focus, raised, bordered and default states. Mouse and key
 * events change those states and emit the host events through guarded, and a click also opens the
 * URL when one is set. Property setters emit propertyChanged with the key that readProperties and
 * writeProperties use. Default and Cancel buttons get Return, Enter and Escape shortcuts for the
 * whole window, and setting either flag clears it on every other FlatButton in the same window.
 */
#include "FlatButton.h"

#include "platform/ControlCodes.h"
#include "platform/GuardedCall.h"
#include "platform/MousePointer.h"
#include "platform/SavedPicture.h"
#include "platform/DrawState.h"
#include "platform/Edges.h"
#include "platform/Launcher.h"
#include "platform/OleColor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <functional>

// ---------------------------------------------------------------------------------------------

namespace {

// Defaults for background and text colour, also used as the defaults compared against when saving.
constexpr quint32 kBackDefault = OleColor::ButtonFace;
constexpr quint32 kForeDefault = OleColor::ButtonText;

// Left, top, right, bottom with the right and bottom edges outside, as the drawing code
// works with them.
QRect ltrb(int l, int t, int r, int b)
{
    // For example, ltrb(4, 4, 71, 21) is a 67 by 17 rectangle at (4, 4).
    return QRect(QPoint(l, t), QSize(r - l, b - t));
}

// Caption text is centred and word-wrapped, and an & marks a mnemonic; measuring and drawing use
// the same flags so their sizes agree.
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

template <typename F>
void guarded(QWidget* w, F&& f)
{
    // Wraps the lambda in a std::function for ControlCodes::runGuarded, which every emitted host
    // event goes through.
    ControlCodes::runGuarded(w, std::function<void()>(std::forward<F>(f)));
}


}

// ---------------------------------------------------------------------------------------------

FlatButton* FlatButton::create(QWidget* parent, const char* objectName, const QString& caption)
{
    // Builds a named button; setCaption also emits propertyChanged("Caption").
    auto* b = new FlatButton(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setCaption(caption);
    b->setEnabled(true);
    return b;
}

FlatButton::FlatButton(QWidget* parent, const Ambient& ambient)
    : QWidget(parent), m_ambient(ambient)
{
    setFocusPolicy(Qt::StrongFocus);
    // Tracking lets mouseMoveEvent see moves with no button held, which the hover state needs.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The caption starts as the ambient display name, the same default that readProperties and
    // writeProperties use.
    m_caption = ambient.displayName;
    m_pictureHover = Picture::empty();
    m_normalPicture = Picture::empty();
    setMinimumSize(10, 10);
    // 75 by 25 matches the smallest size that sizeHint returns.
    resize(75, 25);
}

FlatButton::~FlatButton() = default;

void FlatButton::changed(const char* name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

void FlatButton::setCaption(const QString& caption)
{
    m_caption = caption;
    changed("Caption");
    update();
}

void FlatButton::setPicturePosition(int position)
{
    m_picturePosition = position;
    changed("PicturePosition");
    update();
}

QSize FlatButton::pictureOwnSize(const Picture& picture) const
{
    // A picture with no image is measured as 32 by 32.
    if (!picture.hasImage())
        return QSize(32, 32);
    return picture.size();
}

void FlatButton::setPicture(const Picture& picture)
{
    m_shownPicture = picture;
    // Sets both the shown and the normal picture. If the pointer is over the button now, this
    // picture replaces the hover picture until the pointer leaves and enters again.
    m_normalPicture = picture;
    changed("Picture");
    // With PictureSize 2 (own size), width and height follow the new picture; a Nothing picture
    // keeps the old size.
    if (m_pictureSize == 2 && !picture.isNothing()) {
        const QSize s = pictureOwnSize(picture);
        m_pictureWidth = s.width();
        m_pictureHeight = s.height();
    }
    update();
}

void FlatButton::setPictureWidth(int width)
{
    m_pictureWidth = width;
    changed("PictureWidth");
    update();
}

void FlatButton::setPictureHeight(int height)
{
    m_pictureHeight = height;
    changed("PictureHeight");
    update();
}

void FlatButton::setPictureSize(int size)
{
    // 0 gives 16 by 16, 1 gives 32 by 32, and 2 gives the normal picture's own size (32 by 32
    // without an image); other values keep the current width and height.
    m_pictureSize = size;
    switch (size) {
    case 0: m_pictureWidth = m_pictureHeight = 16; break;
    case 1: m_pictureWidth = m_pictureHeight = 32; break;
    case 2: {
        const QSize s = pictureOwnSize(m_normalPicture);
        m_pictureWidth = s.width();
        m_pictureHeight = s.height();
        break;
    }
    default: break;
    }
    changed("PictureSize");
    update();
}

void FlatButton::setPictureHover(const Picture& picture)
{
    m_pictureHover = picture;
    // No repaint here: the hover picture first shows on the next entry of the pointer.
    changed("PictureHover");
}

void FlatButton::setButtonFont(const QFont& f)
{
    // Starts from the current font, so only the family, the size and the four style flags change;
    // a font with neither a point size nor a pixel size keeps the current size.
    QFont copy = font();
    copy.setFamily(f.family());
    if (f.pointSizeF() > 0)
        copy.setPointSizeF(f.pointSizeF());
    else if (f.pixelSize() > 0)
        copy.setPixelSize(f.pixelSize());
    copy.setBold(f.bold());
    copy.setItalic(f.italic());
    copy.setUnderline(f.underline());
    copy.setStrikeOut(f.strikeOut());
    setFont(copy);
    changed("Font");
    update();
}

void FlatButton::setMouseIcon(const Picture& picture)
{
    m_mouseIcon = picture;
    applyCursor();
    changed("MouseIcon");
}

void FlatButton::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    applyCursor();
    changed("MousePointer");
}

void FlatButton::applyCursor()
{
    // A MouseIcon with no image passes a null QImage.
    MousePointer::apply(this, m_mousePointer, m_mouseIcon.hasImage() ? m_mouseIcon.image() : QImage());
}

void FlatButton::setShowBorderOnFocus(bool on)
{
    m_showBorderOnFocus = on;
    changed("ShowBorderOnFocus");
    update();
}

void FlatButton::setShowFocusRect(bool on)
{
    m_showFocusRect = on;
    changed("ShowFocusRect");
    update();
}

void FlatButton::setRaised(bool on)
{
    // Only the next repaint shows it.
    m_raised = on;
    changed("Raised");
}

void FlatButton::setBorderEdged(bool on)
{
    m_borderEdged = on;
    changed("BorderEdged");
    update();
}

void FlatButton::setUrl(const QString& url)
{
    m_url = url;
    changed("URL");
}

void FlatButton::setBackColor(quint32 colour)
{
    m_backColor = colour;
    changed("BackColor");
    update();
}

void FlatButton::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    changed("ForeColor");
    update();
}

// --- default and cancel keys -----------------------------------------------------------------

void FlatButton::setDefault(bool on)
{
    if (on) {
        // Every FlatButton in this window is searched, not only siblings; clearing another one
        // calls setDefault(false), which skips this loop.
        for (FlatButton* other : window()->findChildren<FlatButton*>()) {
            if (other != this && other->m_isDefault)
                other->setDefault(false);
        }
    }
    // Set after the others are cleared, then the shortcuts are brought in line with the flag.
    m_isDefault = on;
    updateShortcuts();
    update();
}

void FlatButton::setCancel(bool on)
{
    if (on) {
        for (FlatButton* other : window()->findChildren<FlatButton*>()) {
            if (other != this && other->m_isCancel)
                other->setCancel(false);
        }
    }
    m_isCancel = on;
    updateShortcuts();
}

void FlatButton::updateShortcuts()
{
    // Creates a shortcut when it is wanted and missing, and deletes it when it is present and not
    // wanted; a call with unchanged flags does nothing.
    auto make = [this](QShortcut*& sc, bool want, Qt::Key key) {
        if (want && !sc) {
            sc = new QShortcut(QKeySequence(key), this);
            // Window context: the key works anywhere in this button's window, not only while the
            // button has focus.
            sc->setContext(Qt::WindowShortcut);
            sc->setAutoRepeat(false);
            connect(sc, &QShortcut::activated, this, [this] {
                // Checked when the shortcut fires, so a disabled default button ignores Return.
                if (isEnabled())
                    clickAndGo();
            });
        } else if (!want && sc) {
            delete sc;
            sc = nullptr;
        }
    };
    make(m_returnKey, m_isDefault, Qt::Key_Return);
    make(m_enterKey, m_isDefault, Qt::Key_Enter);
    make(m_escapeKey, m_isCancel, Qt::Key_Escape);
}

// --- click and URL ---------------------------------------------------------------------------

void FlatButton::clickAndGo()
{
    // A Click handler may delete the button; the QPointer is then null and GoToURL is skipped.
    QPointer<FlatButton> self(this);
    guarded(this, [this] { emit Click(); });
    if (self)
        GoToURL();
}

void FlatButton::GoToURL()
{
    // An empty URL, the default, opens nothing.
    if (m_url.isEmpty())
        return;
    // "mailto:" goes to the shell's open, anything else to the hyperlink service: both are the
    // desktop's URL handler here.
    Launcher::instance().openUrl(m_url);
}

// --- saved properties ------------------------------------------------------------------------

void FlatButton::readProperties(const PropertyBag& bag)
{
    // A missing Font key means the parent's font, or the application font when there is no parent.
    const QFont ambientFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    m_backColor = bag.read(QStringLiteral("BackColor"), kBackDefault).toUInt();
    m_showFocusRect = bag.read(QStringLiteral("ShowFocusRect"), true).toBool();
    m_showBorderOnFocus = bag.read(QStringLiteral("ShowBorderOnFocus"), true).toBool();
    m_caption = bag.read(QStringLiteral("Caption"), m_ambient.displayName).toString();
    m_picturePosition = bag.read(QStringLiteral("PicturePosition"), 1).toInt();
    // The shown and normal pictures are read separately from the same "Picture" key, so after
    // loading they are equal.
    m_shownPicture = SavedPicture::fromVariant(bag.read(QStringLiteral("Picture")));
    m_pictureWidth = bag.read(QStringLiteral("PictureWidth"), 32).toInt();
    m_pictureHeight = bag.read(QStringLiteral("PictureHeight"), 32).toInt();
    // Read as a number only, without setPictureSize, so the saved width and height stay as saved.
    m_pictureSize = bag.read(QStringLiteral("PictureSize"), 1).toInt();
    // Goes through setFont, whose FontChange event schedules a repaint.
    setFont(bag.read(QStringLiteral("Font"), ambientFont).value<QFont>());
    m_pictureHover = SavedPicture::fromVariant(bag.read(QStringLiteral("PictureHover")));
    m_normalPicture = SavedPicture::fromVariant(bag.read(QStringLiteral("Picture")));
    m_mouseIcon = SavedPicture::fromVariant(bag.read(QStringLiteral("MouseIcon")));
    // No "Enabled" key: the button starts disabled.
    setEnabled(bag.read(QStringLiteral("Enabled"), false).toBool());
    m_mousePointer = bag.read(QStringLiteral("MousePointer"), 0).toInt();
    // The cursor is applied once both the pointer and the icon are loaded.
    applyCursor();
    m_foreColor = bag.read(QStringLiteral("ForeColor"), kForeDefault).toUInt();
    m_raised = bag.read(QStringLiteral("Raised"), false).toBool();
    m_borderEdged = bag.read(QStringLiteral("BorderEdged"), false).toBool();
    m_url = bag.read(QStringLiteral("URL"), QString()).toString();
    // One repaint after every value is in. The setters are bypassed, so the only propertyChanged
    // emitted here is "Enabled", when setEnabled changes it.
    update();
}

void FlatButton::writeProperties(PropertyBag& bag) const
{
    // Pictures have no default value: a Nothing picture removes the key instead of writing one.
    auto writePicture = [&bag](const QString& key, const Picture& picture) {
        if (picture.isNothing())
            bag.remove(key);
        else
            bag.write(key, SavedPicture::toVariant(picture));
    };
    const QFont ambientFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.write(QStringLiteral("Caption"), m_caption, m_ambient.displayName);
    bag.write(QStringLiteral("PicturePosition"), m_picturePosition, 1);
    writePicture(QStringLiteral("Picture"), m_shownPicture);
    bag.write(QStringLiteral("PictureWidth"), m_pictureWidth, 32);
    bag.write(QStringLiteral("PictureHeight"), m_pictureHeight, 32);
    bag.write(QStringLiteral("PictureSize"), m_pictureSize, 1);
    writePicture(QStringLiteral("PictureHover"), m_pictureHover);
    // Writes the button's own enabled setting, which stays true while a disabled parent greys the
    // button out.
    bag.write(QStringLiteral("Enabled"), testAttribute(Qt::WA_ForceDisabled) ? false : true);
    bag.write(QStringLiteral("Font"), font(), ambientFont);
    writePicture(QStringLiteral("MouseIcon"), m_mouseIcon);
    bag.write(QStringLiteral("MousePointer"), m_mousePointer, 0);
    bag.write(QStringLiteral("ShowBorderOnFocus"), m_showBorderOnFocus, true);
    bag.write(QStringLiteral("ShowFocusRect"), m_showFocusRect, true);
    bag.write(QStringLiteral("Raised"), m_raised, false);
    bag.write(QStringLiteral("BorderEdged"), m_borderEdged, false);
    bag.write(QStringLiteral("URL"), m_url, QString());
    bag.write(QStringLiteral("BackColor"), m_backColor, kBackDefault);
    bag.write(QStringLiteral("ForeColor"), m_foreColor, kForeDefault);
}

// --- layout ----------------------------------------------------------------------------------

QSize FlatButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // Measured in a 1000 by 1000 box, so the caption wraps only past 1000 pixels. The hint adds 16
    // and 12 pixels for the inset and frame, and never goes below 75 by 25.
    const QRect r = fm.boundingRect(QRect(0, 0, 1000, 1000), kTextFlags, m_caption);
    return QSize(std::max(75, r.width() + 16), std::max(25, r.height() + 12));
}

void FlatButton::measureCaption()
{
    // Centred, word-wrapped to the content width less a 1-pixel margin each side.
    const QFontMetrics fm(font());
    const int cw = m_contentRect.width();
    const int ch = m_contentRect.height();
    int tw = 0;
    int th = 0;
    if (!m_caption.isEmpty()) {
        // Widths below 1 become 1. For example, a 10-pixel button has a content width of 2 and
        // measures its caption in a 1-pixel-wide box.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, cw - 2), std::max(1, ch)),
                                        kTextFlags, m_caption);
        // The 2 margin pixels are added back into tw; drawCaption takes them off again with
        // adjusted(1, 0, -1, 0).
        tw = r.width() + 2;
        th = r.height();
    }
    // A half pixel rounds to the even side.
    const int left = m_contentRect.left() + static_cast<int>(std::lrint((cw - tw) / 2.0));
    const int top = m_contentRect.top() + static_cast<int>(std::lrint((ch - th) / 2.0));
    m_captionRect = QRect(left, top, tw, th);
}

void FlatButton::layoutButton()
{
    // Runs on every paint, so the caption and picture rectangles always follow the current size,
    // caption and picture.
    const int W = width();
    const int H = height();
    m_contentRect = ltrb(4, 4, W - 4, H - 4);
    const int cl = m_contentRect.left();
    const int ct = m_contentRect.top();
    const int cw = m_contentRect.width();
    const int ch = m_contentRect.height();
    // Without an image only the caption is placed; m_pictureRect keeps its old value, which
    // drawPicture does not use.
    if (!m_shownPicture.hasImage()) {
        m_captionRect = m_contentRect;
        measureCaption();
        return;
    }
    const int pw = m_pictureWidth;
    const int ph = m_pictureHeight;
    // An image with no caption is centred on its own. For example, 67 by 17 content and a 32 by 32
    // picture give left 4 + 17 = 21 and top 4 + (-15 / 2) = 4 - 7 = -3.
    if (m_caption.isEmpty()) {
        const int l = cl + (cw - pw) / 2;
        const int t = ct + (ch - ph) / 2;
        m_pictureRect = QRect(l, t, pw, ph);
        return;
    }
    m_captionRect = m_contentRect;
    measureCaption();
    const int tw = m_captionRect.width();
    const int th = m_captionRect.height();
    constexpr int gap = 4;
    int pl = 0, pt = 0, tl = 0, tt = 0;
    // 0 puts the picture above the caption, 1 to its left, 2 to its right and 3 below it; each
    // pair is centred as one block with a 4-pixel gap.
    switch (m_picturePosition) {
    case 0:
        pt = ct + (ch - (th + gap + ph)) / 2;
        pl = cl + (cw - pw) / 2;
        tt = pt + ph + gap;
        tl = cl + (cw - tw) / 2;
        break;
    case 1:
        pt = ct + (ch - ph) / 2;
        // For example, with content from 4 to 71 (cw 67), tw 30 and pw 16: pl = 4 + (67 - 50) / 2
        // = 12, and tl = 12 + 16 + 4 = 32.
        pl = cl + (cw - (tw + gap + pw)) / 2;
        tt = ct + (ch - th) / 2;
        tl = pl + pw + gap;
        break;
    case 2:
        tt = ct + (ch - th) / 2;
        tl = cl + (cw - (tw + gap + pw)) / 2;
        pt = ct + (ch - ph) / 2;
        pl = tl + tw + gap;
        break;
    case 3:
        tt = ct + (ch - (th + gap + ph)) / 2;
        tl = cl + (cw - tw) / 2;
        pt = tt + th + gap;
        pl = cl + (cw - pw) / 2;
        break;
    default:
        return; // centred caption, picture where it was
    }
    m_pictureRect = QRect(pl, pt, pw, ph);
    m_captionRect = QRect(tl, tt, tw, th);
}

// --- painting --------------------------------------------------------------------------------

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The whole rectangle is filled, as WA_OpaquePaintEvent requires. The layout follows, then the
    // picture, focus rectangle, caption and frame, so the frame is drawn over the others at the
    // edges.
    p.fillRect(rect(), OleColor::toQColorOrBlack(m_backColor));
    layoutButton();
    drawPicture(p);
    if (m_hasFocus && m_showFocusRect) {
        QPen pen(OleColor::toQColorOrBlack(OleColor::ButtonText), 1, Qt::DotLine);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The dotted rectangle lies one pixel outside the 4-pixel content inset, from 3 to W - 4
        // inclusive once the -1 adjustment is applied.
        const QRect fr = ltrb(3, 3, width() - 3, height() - 3);
        p.drawRect(fr.adjusted(0, 0, -1, -1));
    }
    drawCaption(p);
    drawFrame(p);
}

void FlatButton::drawPicture(QPainter& p)
{
    if (!m_shownPicture.hasImage())
        return;
    const QImage& src = m_shownPicture.image();
    // The picture is first drawn on a scratch image of its own size filled with the Window colour,
    // so its transparent parts show that colour, not BackColor.
    QImage scratch(src.size(), QImage::Format_ARGB32);
    scratch.fill(OleColor::toQColorOrBlack(OleColor::Window));
    {
        QPainter sp(&scratch);
        // A disabled button draws its picture embossed in the highlight and shadow colours.
        if (isEnabled())
            sp.drawImage(0, 0, src);
        else
            DrawState::embossed(sp, QPoint(0, 0), src, OleColor::toQColorOrBlack(OleColor::ButtonHighlight),
                                OleColor::toQColorOrBlack(OleColor::ButtonShadow));
    }
    QRect target = m_pictureRect;
    // The pressed look shifts the picture one pixel down and right; the shift is not drawn while
    // the pointer is away during a press.
    if (m_isPressed && !m_pressLookHidden)
        target.translate(1, 1);
    p.drawImage(target, scratch); // stretched, no smoothing
}

void FlatButton::drawCaption(QPainter& p)
{
    if (m_caption.isEmpty())
        return;
    // Removes the 2 margin pixels that measureCaption added.
    QRect r = m_captionRect.adjusted(1, 0, -1, 0);
    if (m_isPressed && !m_pressLookHidden)
        r.translate(1, 1);
    p.setFont(font());
    if (isEnabled()) {
        p.setPen(OleColor::toQColorOrBlack(m_foreColor));
        p.drawText(r, kTextFlags, m_caption);
    } else {
        p.setPen(OleColor::toQColorOrBlack(OleColor::ButtonHighlight));
        p.drawText(r.translated(1, 1), kTextFlags, m_caption);
        p.setPen(OleColor::toQColorOrBlack(OleColor::ButtonShadow));
        p.drawText(r, kTextFlags, m_caption);
    }
}

void FlatButton::drawFrame(QPainter& p)
{
    const int W = width();
    const int H = height();
    const QColor shadow = OleColor::toQColorOrBlack(OleColor::ButtonShadow);
    const QColor highlight = OleColor::toQColorOrBlack(OleColor::ButtonHighlight);
    const QColor dark = OleColor::toQColorOrBlack(OleColor::DarkShadow3D);
    const QColor light = OleColor::toQColorOrBlack(OleColor::Light3D);
    const bool pressed = m_isPressed && !m_pressLookHidden;

    // Outside user mode (design time), a shadow and highlight box is drawn before the state
    // frames.
    if (!m_ambient.userMode) {
        Edges::box(p, 0, 0, W - 1, H - 1, shadow);
        Edges::box(p, 0, 0, W, H, highlight);
    }
    // BorderEdged replaces the flat frames: the Raised, hover and focus/default frames below are
    // not drawn for it.
    if (m_borderEdged) {
        Edges::box(p, 0, 0, W - 1, H - 1, shadow);
        Edges::box(p, 1, 1, W - 2, H - 2, highlight);
        Edges::box(p, 0, 0, W, H, dark);
        Edges::box(p, 0, 0, W - 1, H - 1, highlight);
        Edges::box(p, 0, 0, W - 2, H - 2, shadow);
        // A pressed bordered button returns here, before the hover and focus lines.
        if (pressed) {
            Edges::box(p, 1, 1, W - 1, H - 1, shadow);
            Edges::box(p, 0, 0, W, H, dark);
            Edges::box(p, -1, -1, W - 1, H - 1, highlight);
            Edges::box(p, 2, 2, W - 2, H - 2, dark); // the half-pixel corner rounds up
            return;
        }
        // Hover or focus adds highlight lines along the top and left, 2 pixels in, and a dark box.
        if (m_isMouseOver || m_hasFocus) {
            Edges::line(p, 2, 2, W - 4, 2, highlight);
            Edges::line(p, 2, 2, 2, H - 3, highlight);
            Edges::box(p, 0, 0, W - 3, H - 3, dark);
        }
        return;
    }
    // A sunken frame while pressed; otherwise a thin frame only while the pointer is over the
    // button.
    if (pressed) {
        Edges::box(p, 1, 1, W - 1, H - 1, shadow);
        Edges::box(p, 0, 0, W - 2, H - 2, light);
        Edges::box(p, 0, 0, W, H, dark);
        Edges::box(p, -1, -1, W - 1, H - 1, highlight);
    } else if (m_isMouseOver) {
        Edges::box(p, 0, 0, W - 1, H - 1, shadow);
        Edges::box(p, 0, 0, W, H, highlight);
    }
    // Raised shows the same thin frame at rest, so the hover and raised looks match.
    if (m_raised && !pressed && !m_isMouseOver) {
        Edges::box(p, 0, 0, W - 1, H - 1, shadow);
        Edges::box(p, 0, 0, W, H, highlight);
    }
    // A default button always gets the thick frame, even while pressed; focus adds it only to a
    // raised button that is not pressed.
    if ((m_showBorderOnFocus && m_hasFocus && !pressed && m_raised) || m_isDefault) {
        Edges::box(p, 0, 0, W - 2, H - 2, shadow);
        Edges::box(p, 0, 0, W, H, highlight);
        Edges::box(p, -1, -1, W - 1, H - 1, dark);
    }
}

// --- events ----------------------------------------------------------------------------------

bool FlatButton::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int k = ke->key();
        // Accepting the override makes Qt deliver these keys to keyPressEvent here, instead of
        // firing a default button's Return or Enter shortcut.
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
            // The focused button takes these keys itself, before any default button.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void FlatButton::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Sizes below 10 are raised to 10 by a resize, which sends a new resize event; the repaint
    // comes from that event.
    if (width() < 10 || height() < 10) {
        resize(std::max(width(), 10), std::max(height(), 10));
        return;
    }
    update();
}

void FlatButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // WA_ForceDisabled follows only this widget's own setEnabled, so "Enabled" is reported
        // when that setting changes, not when a parent is enabled or disabled.
        const bool own = !testAttribute(Qt::WA_ForceDisabled);
        if (own != m_ownEnabled) {
            m_ownEnabled = own;
            changed("Enabled");
        }
        // Disabling drops a press in progress and a held key, so the button starts clean when it
        // is enabled again.
        if (!isEnabled()) {
            m_isPressed = false;
            m_keyHeld = false;
        }
        update();
    } else if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange) {
        update();
    }
}

void FlatButton::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    m_hasFocus = true;
    update();
}

void FlatButton::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    m_hasFocus = false;
    m_isPressed = false;
    // The key-up of a held key goes to whoever has the focus now (a dialog the click opened);
    // forget the key, or the next press here would not click.
    m_keyHeld = false;
    update();
}

void FlatButton::hoverOn(int shift)
{
    // Repeated calls return early, so each entry emits MouseIn once and each exit emits MouseOut
    // once.
    if (m_isMouseOver)
        return;
    m_isMouseOver = true;
    // Entering again during a held press shows the pressed look again.
    m_pressLookHidden = false;
    // An empty hover picture counts as none: the normal picture stays.
    if (m_pictureHover.hasImage())
        m_shownPicture = m_pictureHover;
    // MouseIn gets the shift state passed by the caller, while hoverOff reuses m_lastShift from
    // the last mouse down.
    guarded(this, [&] { emit MouseIn(shift); });
    update();
}

void FlatButton::hoverOff()
{
    if (!m_isMouseOver)
        return;
    m_isMouseOver = false;
    // Leaving always restores the normal picture, even when no hover picture was shown.
    m_shownPicture = m_normalPicture;
    if (m_isPressed)
        m_pressLookHidden = true; // the press stays, its look leaves with the pointer
    guarded(this, [&] { emit MouseOut(m_lastShift); });
    update();
}

void FlatButton::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    hoverOn(ControlCodes::shiftState(QGuiApplication::keyboardModifiers()));
}

void FlatButton::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    hoverOff();
}

void FlatButton::mouseDownStep(int button, int shift, float x, float y)
{
    // Stored so that a double click, which is turned into a second mouse down, can repeat them.
    m_lastButton = button;
    m_lastShift = shift;
    m_lastX = x;
    m_lastY = y;
    // Any button other than the one mouseButton reports as 2 sets the pressed look; all buttons
    // emit MouseDown.
    if (button != 2) {
        m_isPressed = true;
        m_pressLookHidden = false;
        update();
    }
    guarded(this, [&] { emit MouseDown(button, shift, x, y); });
}

void FlatButton::mousePressEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    if (rect().contains(pos.toPoint()))
        hoverOn(ControlCodes::shiftState(e->modifiers())); // the pointer is over us, whatever came before
    mouseDownStep(ControlCodes::mouseButton(e->button()), ControlCodes::shiftState(e->modifiers()),
                  float(pos.x()), float(pos.y()));
    e->accept();
}

void FlatButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click repeats the stored values of the last press, not this event's position or
    // button.
    mouseDownStep(m_lastButton, m_lastShift, m_lastX, m_lastY);
    e->accept();
}

void FlatButton::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    const int shift = ControlCodes::shiftState(e->modifiers());
    // Half-open bounds: an x equal to width() counts as outside.
    const bool inside = pos.x() >= 0 && pos.y() >= 0 && pos.x() < width() && pos.y() < height();
    if (inside)
        hoverOn(shift);
    else if (e->buttons() != Qt::NoButton)
        hoverOff(); // Qt holds back Leave while the button is held
    guarded(this, [&] {
        emit MouseMove(ControlCodes::mouseButtons(e->buttons()), shift, float(pos.x()), float(pos.y()));
    });
    e->accept();
}

void FlatButton::mouseReleaseEvent(QMouseEvent* e)
{
    QPointer<FlatButton> self(this);
    const QPointF pos = e->position();
    const int button = ControlCodes::mouseButton(e->button());
    const int shift = ControlCodes::shiftState(e->modifiers());
    // The press ends on any release, including a release of button 2.
    m_isPressed = false;
    m_pressLookHidden = false;
    if (button != 2) {
        update();
        // Click fires only when the release is inside: a press followed by a drag out and release
        // gives MouseUp but no Click.
        if (pos.x() >= 0 && pos.y() >= 0 && pos.x() < width() && pos.y() < height())
            clickAndGo();
    }
    // Skipped if a Click handler deleted the button.
    if (self)
        guarded(this, [&] { emit MouseUp(button, shift, float(pos.x()), float(pos.y())); });
    e->accept();
}

void FlatButton::keyPressEvent(QKeyEvent* e)
{
    QPointer<FlatButton> self(this);
    const int key = e->key();
    const int code = ControlCodes::keyCode(key);
    const int shift = ControlCodes::shiftState(e->modifiers());
    bool handled = false;
    // Auto-repeated presses while the key is held do not click again, but they still emit KeyDown
    // and KeyPress.
    if (!m_keyHeld) {
        // Marked before the click: a modal window the click opens takes the focus (which
        // forgets the key again) and the key-up with it.
        m_keyHeld = true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            clickAndGo();
            handled = true;
        } else if (key == Qt::Key_Space) {
            // Space shows the pressed look and clicks at once; its release only lifts the look.
            m_isPressed = true;
            m_pressLookHidden = false;
            update();
            clickAndGo();
            handled = true;
        }
        // A Click handler may have deleted the button, so the method ends here.
        if (!self)
            return;
    }
    // Return, Enter and Space are accepted even on repeat; other keys are ignored so they reach
    // the parent.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        handled = true;
    guarded(this, [&] { emit KeyDown(code, shift); });
    if (!self)
        return;
    const QString text = e->text();
    // Only a non-null first character goes to KeyPress, so keys with empty text, such as the
    // arrows, send none.
    if (!text.isEmpty() && text.at(0).unicode() != 0)
        guarded(this, [&] { emit KeyPress(text.at(0).unicode()); });
    if (handled)
        e->accept();
    else
        e->ignore();
}

void FlatButton::keyReleaseEvent(QKeyEvent* e)
{
    if (e->isAutoRepeat()) {
        // A held key repeats as release and press pairs; the key is still down.
        e->accept();
        return;
    }
    // A Space release lifts the pressed look; Return and Enter never set it.
    if (e->key() == Qt::Key_Space) {
        m_isPressed = false;
        update();
    }
    m_keyHeld = false;
    const int code = ControlCodes::keyCode(e->key());
    const int shift = ControlCodes::shiftState(e->modifiers());
    guarded(this, [&] { emit KeyUp(code, shift); });
    // Every non-repeat release is passed on to the parent after KeyUp.
    e->ignore();
}
