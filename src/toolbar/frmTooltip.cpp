/*
 * Builds the tip window and its label and paints the frame. The tip ends through
 * basTovanIFceComp::HideToolTip when the pointer reaches the tip or its label, or when the 100 ms
 * timer finds a window other than the owner active. ShowToolTip starts the timer; HideToolTip
 * stops it and hides and deletes the window.
 */
#include "frmTooltip.h"

#include "platform/OleColor.h"
#include "basGDI.h"
#include "basTovanIFceComp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

frmTooltip::frmTooltip(const QString& text, const QFont* font)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmTooltip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    const QColor back = OleColor::toQColor(0x80000018u);
    const QColor fore = OleColor::toQColor(0x80000017u);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, fore);
    setPalette(pal);
    setAutoFillBackground(true);
    if (font)
        setFont(*font);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblTip"));
    m_label->setPalette(pal);
    m_label->setMouseTracking(true);
    m_label->installEventFilter(this);
    if (font)
        m_label->setFont(*font);
    const QFontMetrics fm(m_label->font());
    m_label->setText(text);
    // Sized from the label's final font: a text 60 pixels wide with a 15-pixel line gives a 60 x
    // 15 label and a 68 x 20 window.
    m_label->setGeometry(3, 2, fm.horizontalAdvance(text), std::max(13, fm.height()));
    resize(m_label->width() + 8, m_label->height() + 5);

    tmrTip.setInterval(100);
    connect(&tmrTip, &QTimer::timeout, this, &frmTooltip::checkActive);
}

void frmTooltip::paintEvent(QPaintEvent*)
{
    // Painted into an image first so that basGDI's end-point rules apply; ending each line at w or
    // h makes it reach the last pixel.
    QImage img(size(), QImage::Format_RGB32);
    img.fill(OleColor::toQColor(0x80000018u));
    const int w = width(), h = height();
    const QColor light = OleColor::toQColor(0x80000016u), dark = OleColor::toQColor(0x80000015u);
    basGDI::Line(img, 0, 0, w, 0, light);
    basGDI::Line(img, 0, 0, 0, h, light);
    // The dark lines go after the light ones, so the top-right and bottom-left corners end up
    // dark.
    basGDI::Line(img, w - 1, 0, w - 1, h, dark);
    basGDI::Line(img, 0, h - 1, w, h - 1, dark);
    QPainter p(this);
    p.drawImage(0, 0, img);
}

void frmTooltip::enterEvent(QEnterEvent*)
{
    basTovanIFceComp::HideToolTip();
}

bool frmTooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
        basTovanIFceComp::HideToolTip();
        // Returning true keeps the label from handling the event once the tip is on its way out.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmTooltip::checkActive()
{
    // A deleted owner reads as null, so in that case the tip stays only while no application
    // window is active.
    if (QApplication::activeWindow() != CtlHWnd.data())
        basTovanIFceComp::HideToolTip();
}
