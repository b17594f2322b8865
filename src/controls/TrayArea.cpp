/*
 * Keeps a tray icon's picture, tip and visibility as properties and mirrors them onto an
 * ITrayBackend, by default the QSystemTrayIcon one below. The backend calls onMessage with mouse
 * message numbers, and message() turns these into the control's signals.
 */
#include "TrayArea.h"

#include "platform/GuardedCall.h"
#include "platform/SavedPicture.h"
#include "platform/AnsiCodec.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator>
#include <QSystemTrayIcon>

TrayArea::TrayArea(QObject* parent, const Ambient& ambient, std::unique_ptr<ITrayBackend> backend)
    : QObject(parent), m_ambient(ambient), m_backend(std::move(backend))
{
    if (!m_backend)
        m_backend = std::make_unique<QtTrayBackend>();
    // This callback is the backend's only way back to the control. The destructor clears it before
    // removing the icon, so no message reaches a destroyed control.
    m_backend->onMessage = [this](int number) { message(number); };
}

TrayArea::~TrayArea()
{
    m_backend->onMessage = nullptr;
    m_backend->remove(m_id);
}

QString TrayArea::tipField(const QString& text)
{
    // Round-trips through AnsiCodec, so the cut falls on the 63rd byte of the encoded text rather
    // than the 63rd character.
    return AnsiCodec::toUnicode(AnsiCodec::truncate(AnsiCodec::fromUnicode(text), 63));
}

QImage TrayArea::iconImage() const
{
    if (m_icon.hasImage())
        return m_icon.image();
    // Without an image, the backend still gets a 16x16 fully transparent picture.
    QImage blank(16, 16, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
}

int TrayArea::flagsForAdd() const
{
    // Message is always requested. Icon is added only for a picture that is not Nothing, and Tip
    // only for a non-empty tip.
    int flags = ITrayBackend::Message;
    if (!m_icon.isNothing())
        flags |= ITrayBackend::Icon;
    if (!m_toolTip.isEmpty())
        flags |= ITrayBackend::Tip;
    return flags;
}

void TrayArea::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (visible) {
        if (m_ambient.userMode) {
            // Each showing picks a fresh id from 1 to 65535, because bounded excludes its upper
            // limit. Outside user mode the flag changes but nothing is added.
            m_id = QRandomGenerator::global()->bounded(1, 65536);
            m_backend->add(m_id, flagsForAdd(), iconImage(), tipField(m_toolTip));
        }
    } else {
        m_backend->remove(m_id);
    }
    emit propertyChanged(QStringLiteral("Visible"));
}

void TrayArea::setIcon(const Picture& icon)
{
    m_icon = icon;
    if (icon.isNothing())
        setVisible(false);
    else if (m_visible)
        m_backend->modify(m_id, ITrayBackend::Icon, iconImage(), QString());
    emit propertyChanged(QStringLiteral("Icon"));
}

void TrayArea::setToolTip(const QString& text)
{
    m_toolTip = text.trimmed();
    // Sent even while hidden; the Qt backend ignores modify until its icon is shown.
    m_backend->modify(m_id, ITrayBackend::Tip, QImage(), tipField(m_toolTip));
    emit propertyChanged(QStringLiteral("ToolTip"));
}

void TrayArea::setContextMenu(QMenu* menu)
{
    m_backend->setContextMenu(menu);
}

void TrayArea::message(int number)
{
    ControlCodes::runGuarded(nullptr, [&] {
        // Left and right double clicks (515 and 518) both raise the same DblClick. Any number
        // outside 512 to 518 is dropped.
        switch (number) {
        case 512: emit MouseMove(); break;
        case 513: emit MouseDown(1); break;
        case 514: emit MouseUp(1); break;
        case 515: emit DblClick(); break;
        case 516: emit MouseDown(2); break;
        case 517: emit MouseUp(2); break;
        case 518: emit DblClick(); break;
        default: break;
        }
    });
}

void TrayArea::readProperties(const PropertyBag& bag)
{
    m_icon = SavedPicture::fromVariant(bag.read(QStringLiteral("Icon")));
    m_toolTip = bag.read(QStringLiteral("ToolTip"), QString()).toString();
    // Only the fields are set: no backend call is made and no propertyChanged is emitted.
    m_visible = bag.read(QStringLiteral("Visible"), false).toBool();
}

void TrayArea::writeProperties(PropertyBag& bag) const
{
    if (m_icon.isNothing())
        bag.remove(QStringLiteral("Icon"));
    else
        bag.write(QStringLiteral("Icon"), SavedPicture::toVariant(m_icon));
    bag.write(QStringLiteral("ToolTip"), m_toolTip, QString());
    bag.write(QStringLiteral("Visible"), m_visible, false);
}

// --- QSystemTrayIcon backend -----------------------------------------------------------------

QtTrayBackend::QtTrayBackend() = default;

QtTrayBackend::~QtTrayBackend()
{
    delete m_tray;
}

void QtTrayBackend::add(int, int flags, const QImage& icon, const QString& tip)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // no tray on this desktop: nothing shows, as without a notification area
    // The Qt tray icon is made on the first add and kept, only hidden by remove, until the backend
    // is destroyed. A menu set before then is attached now.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon();
        QObject::connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (!onMessage)
                return;
            // Qt reports whole clicks: a down and an up each. A handler may delete us.
            QPointer<QtTrayBackend> self(this);
            // Qt gives no separate press and release, so a left click becomes 513 then 514, and a
            // right click 516 then 517. The second number is sent only if the backend survived the
            // first and onMessage is still set.
            switch (why) {
            case QSystemTrayIcon::Trigger: onMessage(513); if (self && onMessage) onMessage(514); break;
            case QSystemTrayIcon::Context: onMessage(516); if (self && onMessage) onMessage(517); break;
            case QSystemTrayIcon::DoubleClick: onMessage(515); break;
            default: break;
            }
        });
        if (m_menu)
            m_tray->setContextMenu(m_menu);
    }
    m_tray->setIcon(QIcon(QPixmap::fromImage((flags & Icon) ? icon : QImage())));
    // A null icon, as when the Icon flag is absent, is replaced by a blank 16x16 picture, so the
    // tray always gets one.
    if (m_tray->icon().isNull()) {
        QImage blank(16, 16, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        m_tray->setIcon(QIcon(QPixmap::fromImage(blank)));
    }
    m_tray->setToolTip((flags & Tip) ? tip : QString());
    m_tray->show();
}

void QtTrayBackend::modify(int, int flags, const QImage& icon, const QString& tip)
{
    // Changes are dropped while the icon is hidden or not yet made; the next add carries the
    // current values.
    if (!m_tray || !m_tray->isVisible())
        return;
    if (flags & Icon)
        m_tray->setIcon(QIcon(QPixmap::fromImage(icon)));
    if (flags & Tip)
        m_tray->setToolTip(tip);
}

void QtTrayBackend::remove(int)
{
    if (m_tray)
        m_tray->hide();
}

void QtTrayBackend::setContextMenu(QMenu* menu)
{
    // Kept so that a tray icon made later still gets this menu.
    m_menu = menu;
    if (m_tray)
        m_tray->setContextMenu(menu);
}
