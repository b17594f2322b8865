/*
 * Holds the process-wide state behind the toolbar helpers: the single tip window, the replaceable
 * sound and beep functions, and whether an override cursor is in place. ShowToolTip and
 * HideToolTip keep at most one tip up. The tip's own events and its 100 ms timer end it through
 * HideToolTip.
 */
#include "basTovanIFceComp.h"
#include "platform/MousePointer.h"

#include "frmTooltip.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>

namespace {
// A QPointer, so it reads as null once the tip has been deleted.
QPointer<frmTooltip> g_tip;
std::function<void(const QString&)> g_player;
std::function<void()> g_beeper;
// Records whether this code pushed an override cursor, so a second one is never stacked on Qt's
// override stack.
bool g_pointerOverridden = false;

void playDefault(const QString& name)
{
    const QString path = QStringLiteral(":/sounds/") + name + QStringLiteral(".wav");
    if (!QFile::exists(path))
        return;
    // Kept per name so the sound stays loaded while it plays.
    static QHash<QString, QSoundEffect*> sounds;
    QSoundEffect*& effect = sounds[name];
    if (!effect) {
        // Parented to the application and never removed, so each sound loads once per process.
        effect = new QSoundEffect(qApp);
        effect->setSource(QUrl(QStringLiteral("qrc") + path));
    }
    effect->play();
}
}

bool basTovanIFceComp::ShowToolTip(const QString& text, const QPoint& cursor, QWidget* owner, const QFont* font)
{
    HideToolTip();
    auto* tip = new frmTooltip(text, font);
    tip->CtlHWnd = owner;
    // Example: cursor (1910, 1070) with a 100 x 20 tip on a 1920 x 1080 screen at the origin moves
    // the tip from (1908, 1088) to (1820, 1060). The left and top edges are not checked.
    QPoint pos(cursor.x() - 2, cursor.y() + 18);
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect g = screen->geometry();
        if (pos.x() + tip->width() > g.x() + g.width())
            pos.setX(g.x() + g.width() - tip->width());
        if (pos.y() + tip->height() > g.y() + g.height())
            pos.setY(g.y() + g.height() - tip->height());
    }
    tip->move(pos);
    tip->tmrTip.start();
    g_tip = tip;
    tip->show();
    return true;
}

void basTovanIFceComp::HideToolTip()
{
    if (frmTooltip* tip = g_tip.data()) {
        // The pointer is cleared first and the window is deleted later. This function runs from
        // the tip's own event handlers and timer slot, and deleting the window at once would
        // destroy the object whose handler is still running.
        g_tip = nullptr;
        tip->tmrTip.stop();
        tip->hide();
        tip->deleteLater();
    }
}

frmTooltip* basTovanIFceComp::currentToolTip()
{
    return g_tip.data();
}

bool basTovanIFceComp::IsMouseOverWindow(const QWidget* window)
{
    if (!window || !window->isVisible())
        return false;
    // widgetAt gives the deepest child under the cursor, so a pointer over a child of window
    // answers false.
    return QApplication::widgetAt(QCursor::pos()) == window;
}

void basTovanIFceComp::PlayResourceSound(const QString& name, bool enabled)
{
    if (!enabled)
        return;
    if (g_player)
        g_player(name);
    else
        playDefault(name);
}

void basTovanIFceComp::Beep()
{
    if (g_beeper)
        g_beeper();
    else
        QApplication::beep();
}

void basTovanIFceComp::setSoundPlayer(std::function<void(const QString&)> player)
{
    g_player = std::move(player);
}

void basTovanIFceComp::setBeeper(std::function<void()> beeper)
{
    g_beeper = std::move(beeper);
}

QString basTovanIFceComp::StripExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The last dot anywhere in the text counts: "a.tar.gz" gives "a.tar", and for a file name
    // without a dot, a dot in a folder name cuts there instead.
    return dot < 0 ? fileName : fileName.left(dot);
}

QString basTovanIFceComp::LastPathPart(const QString& path)
{
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return sep < 0 ? path : path.mid(sep + 1);
}

void basTovanIFceComp::SetScreenPointer(int pointer)
{
    if (g_pointerOverridden) {
        QApplication::restoreOverrideCursor();
        g_pointerOverridden = false;
    }
    if (const auto shape = MousePointer::shape(pointer)) {
        QApplication::setOverrideCursor(QCursor(*shape));
        g_pointerOverridden = true;
    }
}
