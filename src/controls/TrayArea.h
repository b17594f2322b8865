#pragma once
#include "platform/Picture.h"
#include "platform/PropertyBag.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

// The notification area as TrayArea uses it: add, modify and delete one icon. The backend
// reports pointer actions on the icon as mouse message numbers (512 move, 513/514 left down/up,
// 515 left double click, 516/517 right down/up, 518 right double click).
class ITrayBackend {
public:
    enum Flag { Message = 1, Icon = 2, Tip = 4 };
    virtual ~ITrayBackend() = default;
    // `flags` tell which of icon and tip the call carries.
    virtual void add(int id, int flags, const QImage& icon, const QString& tip) = 0;
    virtual void modify(int id, int flags, const QImage& icon, const QString& tip) = 0;
    virtual void remove(int id) = 0;
    virtual void setContextMenu(QMenu* menu) { Q_UNUSED(menu); }
    std::function<void(int message)> onMessage;
};

// One icon with a tooltip in the notification area; pointer actions on it come back as events.
// Where the desktop has no notification area the control keeps its properties and shows nothing.
class TrayArea : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ToolTip READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)

public:
    // A new instance (empty icon, no tip, hidden). Without a backend the desktop's tray is used.
    explicit TrayArea(QObject* parent = nullptr, const Ambient& ambient = {},
                      std::unique_ptr<ITrayBackend> backend = nullptr);
    ~TrayArea() override;

    Picture icon() const { return m_icon; }
    // Nothing hides the icon (Visible becomes False); an empty picture does not.
    void setIcon(const Picture& icon);
    QString toolTip() const { return m_toolTip; }
    // Trimmed; the shown tip is cut to the 63 bytes the notification record holds.
    void setToolTip(const QString& text);
    bool isVisible() const { return m_visible; }
    // Acts only on a change; shows the icon only in user mode.
    void setVisible(bool visible);

    // A menu the desktop may show itself on a right click (some desktops show only this one).
    void setContextMenu(QMenu* menu);

    // Loading stores the three keys without touching the notification area.
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    // The tip text as the record holds it.
    static QString tipField(const QString& text);

signals:
    void MouseMove();
    void MouseDown(int button);
    void MouseUp(int button);
    void DblClick();
    void propertyChanged(const QString& name);

private:
    void message(int number);
    int flagsForAdd() const;
    QImage iconImage() const;

    Ambient m_ambient;
    std::unique_ptr<ITrayBackend> m_backend;
    Picture m_icon = Picture::empty();
    QString m_toolTip;
    bool m_visible = false;
    int m_id = 0;
};

// The desktop's tray through QSystemTrayIcon.
class QtTrayBackend : public QObject, public ITrayBackend {
    Q_OBJECT
public:
    QtTrayBackend();
    ~QtTrayBackend() override;
    void add(int id, int flags, const QImage& icon, const QString& tip) override;
    void modify(int id, int flags, const QImage& icon, const QString& tip) override;
    void remove(int id) override;
    void setContextMenu(QMenu* menu) override;

private:
    class QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
};
