/*
 * A frameless, always-on-top splash window whose size is given in twips. It paints cached
 * background and logo pixmaps, then the product title, the version and a wait line on top.
 * showAndPaint centres it on the primary screen and paints it at once. It then installs the window
 * as an event filter on the whole application, so a modal window or dialog shown later during
 * start-up hides the splash. A key press closes it, and closing it never quits the application.
 */
#include "FrmSplash.h"

#include "Artwork.h"
#include "shell/AppVersion.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

FrmSplash::FrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmSplash"));
    setAttribute(Qt::WA_QuitOnClose, false); // closing it early never ends start-up
    // Strong focus lets the splash receive the key press that keyPressEvent turns into close().
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(Twips::px(4230), Twips::px(2955));
    // The background is scaled to size(), so setFixedSize must run first or the picture would not
    // fill the window.
    m_background = Artwork::picture(QStringLiteral("splash"), size());
    m_logo = Artwork::picture(QStringLiteral("logo"), QSize(91, 68));
    setWindowIcon(Artwork::windowIcon());
}

void FrmSplash::showAndPaint()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    setFocus();
    // repaint() paints at once rather than queueing a paint, because the caller goes straight on
    // loading and the event loop may not run for a while.
    repaint();
    // Installed on qApp, the filter sees the Show event of every object in the application, not
    // only this widget's children.
    qApp->installEventFilter(this);
    QApplication::processEvents();
}

bool FrmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Tooltips and popups such as menus are skipped. Only a modal window or a QDialog hides
        // the splash.
        if (w->isWindow() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup
            && (w->isModal() || qobject_cast<QDialog*>(w)))
            hide();
    }
    // The base result is returned, so the Show event still reaches the window being shown.
    return QWidget::eventFilter(watched, event);
}

void FrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawPixmap(0, 0, m_background);
    p.drawPixmap(14, 14, m_logo); // Image1

    p.setPen(Qt::white);
    QFont title(QStringLiteral("黑体"), 15, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(14, 86, 150, 30), Qt::AlignLeft | Qt::AlignVCenter, Artwork::productTitle());
    QFont small(QStringLiteral("宋体"), 9);
    p.setFont(small);
    p.drawText(QRect(16, 116, 140, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("版本 %1").arg(AppVersion::text()));
    p.drawText(QRect(10, height() - 22, width() - 20, 22), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("正在启动，请稍候…"));
    p.setPen(QColor(255, 255, 255, 90));
    // Shrinking the rectangle by one pixel keeps its right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FrmSplash::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    close();
}
