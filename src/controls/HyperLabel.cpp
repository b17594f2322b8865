/*
 * Implements a hyperlink label that shows either its caption as text or a picture, and opens its
 * URL when clicked. Two child QLabels do the drawing, and the control sizes itself to whichever
 * one the style selects. Property setters update the look through layoutControl and Refresh, and
 * each emits propertyChanged with the key that readProperties and writeProperties use. The m_busy
 * flag is raised while the control changes its own size, text or font, so that resize, show and
 * hover events arriving in the middle leave the layout and link look alone.
 */
#include "HyperLabel.h"

#include "platform/GuardedCall.h"
#include "platform/SavedPicture.h"
#include "platform/Launcher.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

// A function-local static, so one handler is shared by every HyperLabel; setAboutHandler replaces
// it for all of them.
std::function<void()>& aboutHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Setters call this for out-of-range values; the error source reads "HyperLabel." followed by the
// property key, for example HyperLabel.Style.
[[noreturn]] void illegalValue(const char* property)
{
    throw RuntimeError(380, QStringLiteral("HyperLabel.") + QLatin1String(property),
                       QStringLiteral("Illegal Property Value"));
}

// The picture shown when no Picture is set: a small globe.
QImage defaultImage()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    p.setBrush(QColor(170, 200, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    return img;
}

}

HyperLabel::HyperLabel(QWidget* parent, const Ambient& ambient)
    : QWidget(parent), m_ambient(ambient)
{
    // Both children ignore the mouse, so presses, moves and hover reach this widget, and any point
    // on the visible text or picture counts as the link.
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->move(0, 0);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->move(0, 0);
    m_image->hide();
    // Kept apart from m_picture, so the globe is shown without being saved as the Picture
    // property.
    m_defaultPicture = Picture::bitmap(defaultImage());
    showPicture();
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);

    // Busy, so resize events raised while the initial caption is set do not start a layout before
    // layoutControl runs below.
    m_busy = true;
    m_label->setText(ambient.displayName);
    Refresh();
    m_busy = false;
    layoutControl();
}

void HyperLabel::changed(const char* name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

void HyperLabel::setAboutHandler(std::function<void()> handler)
{
    aboutHandler() = std::move(handler);
}

void HyperLabel::About()
{
    // With no handler installed, About does nothing.
    if (aboutHandler())
        aboutHandler()();
}

// --- properties ------------------------------------------------------------------------------

void HyperLabel::setBackColor(quint32 colour)
{
    m_backColor = colour;
    changed("BackColor");
    update();
}

void HyperLabel::setBackStyle(int style)
{
    if (style != 0 && style != 1)
        illegalValue("BackStyle");
    m_backStyle = style;
    changed("BackStyle");
    update();
}

QString HyperLabel::caption() const
{
    return m_label->text();
}

void HyperLabel::setCaption(const QString& caption)
{
    // The property change is always announced, but relayout and Change happen only when the text
    // really differs and the text is what is shown.
    const bool differs = caption != m_label->text();
    m_label->setText(caption);
    changed("Caption");
    if (differs && m_style == TextLink) {
        layoutControl();
        emit Change();
    }
}

void HyperLabel::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    changed("ForeColor");
    Refresh();
}

QFont HyperLabel::labelFont() const
{
    QFont f = m_label->font();
    // Refresh turns the underline on and off as the link look, so it is stripped here; otherwise
    // the saved font would depend on hover state.
    f.setUnderline(false); // the underline is the link look, not the font's
    return f;
}

void HyperLabel::setLabelFont(const QFont& font)
{
    m_label->setFont(font);
    changed("Font");
    layoutControl();
    Refresh();
}

void HyperLabel::setHover(bool on)
{
    m_hover = on;
    changed("Hover");
    Refresh();
}

void HyperLabel::setLinkColor(quint32 colour)
{
    m_linkColor = colour;
    changed("LinkColor");
    Refresh();
}

void HyperLabel::showPicture()
{
    // Falls back to the default globe while no image is set.
    const Picture& shown = m_picture.hasImage() ? m_picture : m_defaultPicture;
    m_image->setPixmap(QPixmap::fromImage(shown.image()));
    m_image->adjustSize();
}

void HyperLabel::setPicture(const Picture& picture)
{
    m_picture = picture;
    showPicture();
    changed("Picture");
    if (m_style == PictureLink) {
        layoutControl();
        emit Change();
    }
}

void HyperLabel::setStyle(int style)
{
    if (style != TextLink && style != PictureLink)
        illegalValue("Style");
    // A value equal to the current style skips relayout, but propertyChanged is still emitted.
    // Clearing m_hovering stops a hover look from carrying over into the other style.
    if (style != m_style) {
        m_style = style;
        m_hovering = false;
        layoutControl();
        Refresh();
    }
    changed("Style");
}

void HyperLabel::setUrl(const QString& url)
{
    m_url = url;
    changed("URL");
}

// --- layout and look -------------------------------------------------------------------------

void HyperLabel::layoutControl()
{
    m_busy = true;
    // TextLink fits the label to its text and fixes the control to that size. PictureLink does the
    // same with the image at its natural size. m_busy keeps resizeEvent from calling back into
    // this method.
    if (m_style == TextLink) {
        if (m_image->isVisible())
            m_image->hide();
        m_label->adjustSize();
        m_label->move(0, 0);
        m_label->show();
        resize(m_label->size());
        setFixedSize(m_label->size());
    } else if (m_style == PictureLink) {
        m_label->hide();
        m_image->adjustSize();
        m_image->move(0, 0);
        m_image->show();
        setFixedSize(m_image->size());
    }
    m_busy = false;
    emit Resized();
}

void HyperLabel::Refresh()
{
    // The previous busy state is restored rather than cleared, so a Refresh inside another busy
    // section, such as readProperties, does not end that section early.
    const bool wasBusy = m_busy;
    m_busy = true;
    if (m_style == TextLink) {
        // With Hover off the link look is permanent. With Hover on, the caption shows ForeColor
        // without underline until the pointer is over it, then LinkColor underlined.
        const bool link = !m_hover || m_hovering;
        const QColor colour = OleColor::toQColorOrBlack(link ? m_linkColor : m_foreColor);
        QPalette pal = m_label->palette();
        // Palette and font are set only when they differ, which avoids needless relayout of the
        // label.
        if (pal.color(QPalette::WindowText) != colour) {
            pal.setColor(QPalette::WindowText, colour);
            m_label->setPalette(pal);
        }
        QFont f = m_label->font();
        if (f.underline() != link) {
            f.setUnderline(link);
            m_label->setFont(f);
        }
        m_label->update();
    } else {
        m_image->update();
    }
    update();
    m_busy = wasBusy;
}

void HyperLabel::paintEvent(QPaintEvent*)
{
    // BackStyle 1 fills the face with BackColor; 0 paints nothing, so the parent shows through.
    if (m_backStyle == 1) {
        QPainter p(this);
        p.fillRect(rect(), OleColor::toQColorOrBlack(m_backColor));
    }
}

void HyperLabel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // Only the control's own setting is saved, not a disabled parent's.
        const bool own = !testAttribute(Qt::WA_ForceDisabled);
        if (own != m_ownEnabled) {
            m_ownEnabled = own;
            changed("Enabled");
        }
    }
}

void HyperLabel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // An outside resize to any size other than the shown child's is undone by relaying out, so the
    // control keeps fitting its content.
    if (!m_busy && size() != (m_style == TextLink ? m_label->size() : m_image->size()))
        layoutControl();
}

void HyperLabel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_busy)
        Refresh();
}

// --- pointer ---------------------------------------------------------------------------------

void HyperLabel::trackHover(bool over)
{
    // Hover is ignored while busy (including during a click) and in picture style.
    if (m_busy || m_style != TextLink)
        return;
    if (over) {
        // The hover look turns on only when there is a URL to follow.
        if (m_hover && !m_url.isEmpty() && !m_hovering) {
            m_hovering = true;
            Refresh();
        }
    } else if (m_hover && m_hovering) {
        m_hovering = false;
        Refresh();
    }
}

void HyperLabel::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    trackHover(true);
}

void HyperLabel::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    trackHover(false);
}

void HyperLabel::mouseMoveEvent(QMouseEvent* e)
{
    // Mouse tracking delivers moves without a button held; the bounds test turns off the hover
    // look when a grabbed pointer leaves during a press.
    trackHover(rect().contains(e->position().toPoint()));
    e->accept();
}

void HyperLabel::mousePressEvent(QMouseEvent* e)
{
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void HyperLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // A click needs a left press and a left release with the pointer still inside, so dragging off
    // before releasing cancels it.
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    e->accept();
    if (click)
        clicked();
}

void HyperLabel::clicked()
{
    // A BeforeJump handler may delete the control. The guard then returns before any member is
    // touched, and AfterJump is not emitted.
    QPointer<HyperLabel> self(this);
    m_busy = true;
    bool cancel = false;
    ControlCodes::runGuarded(this, [&] { emit BeforeJump(cancel); });
    if (!self)
        return;
    // A cancel set to true by BeforeJump skips the jump, but AfterJump still follows.
    if (!cancel)
        HyperJump(m_url);
    m_busy = false;
    ControlCodes::runGuarded(this, [&] { emit AfterJump(); });
}

int HyperLabel::HyperJump(const QString& url)
{
    const QString target = url.trimmed();
    if (target.isEmpty())
        return 0;
    // Only web and mail addresses: the shell's open would also start programs and documents.
    QString address = target;
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QLatin1String("http://"));
    const bool allowed = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    if (!allowed)
        return 5; // access denied
    // The wait cursor covers the launcher call and is restored whatever it returns.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = Launcher::instance().openUrl(address);
    QGuiApplication::restoreOverrideCursor();
    return ok ? 42 : 31;
}

// --- saved properties ------------------------------------------------------------------------

void HyperLabel::readProperties(const PropertyBag& bag)
{
    const QFont ambientFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    m_backColor = bag.read(QStringLiteral("BackColor"), 0x8000000Fu).toUInt();
    m_foreColor = bag.read(QStringLiteral("ForeColor"), 0x80000012u).toUInt();
    m_linkColor = bag.read(QStringLiteral("LinkColor"), 0xFF0000u).toUInt();
    m_hover = bag.read(QStringLiteral("Hover"), true).toBool();
    // Unlike setStyle, no error is raised here: any saved Style other than PictureLink reads as
    // TextLink, and below any BackStyle other than 0 reads as 1.
    const int style = bag.read(QStringLiteral("Style"), 0).toInt();
    m_style = (style == PictureLink) ? PictureLink : TextLink;
    m_picture = SavedPicture::fromVariant(bag.read(QStringLiteral("Picture")));
    m_url = bag.read(QStringLiteral("URL"), QString()).toString();
    // Busy while text, font and enabled state change, so their resize and show events leave layout
    // to the single pass at the end, after the picture is in place.
    m_busy = true;
    m_label->setText(bag.read(QStringLiteral("Caption"), m_ambient.displayName).toString());
    m_label->setFont(bag.read(QStringLiteral("Font"), ambientFont).value<QFont>());
    const int backStyle = bag.read(QStringLiteral("BackStyle"), 1).toInt();
    m_backStyle = (backStyle == 0) ? 0 : 1;
    setEnabled(bag.read(QStringLiteral("Enabled"), true).toBool());
    m_busy = false;
    showPicture();
    layoutControl();
    Refresh();
}

void HyperLabel::writeProperties(PropertyBag& bag) const
{
    const QFont ambientFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    // Each key is written with the same default that readProperties reads it with; Caption and
    // Font defaults come from the host's display name and the parent's font.
    bag.write(QStringLiteral("Caption"), caption(), m_ambient.displayName);
    bag.write(QStringLiteral("Font"), labelFont(), ambientFont);
    bag.write(QStringLiteral("BackStyle"), m_backStyle, 1);
    bag.write(QStringLiteral("Enabled"), !testAttribute(Qt::WA_ForceDisabled), true);
    bag.write(QStringLiteral("BackColor"), m_backColor, 0x8000000Fu);
    bag.write(QStringLiteral("ForeColor"), m_foreColor, 0x80000012u);
    bag.write(QStringLiteral("Hover"), m_hover, true);
    bag.write(QStringLiteral("LinkColor"), m_linkColor, 0xFF0000u);
    bag.write(QStringLiteral("Style"), m_style, 0);
    // An empty picture removes the key, so a later read finds nothing and the default globe is
    // shown.
    if (m_picture.isNothing())
        bag.remove(QStringLiteral("Picture"));
    else
        bag.write(QStringLiteral("Picture"), SavedPicture::toVariant(m_picture));
    bag.write(QStringLiteral("URL"), m_url, QString());
}
