#pragma once
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The toolbar's pop-up tip: a borderless window that is never activated, a label at (3, 2),
// a one-pixel frame, and it goes when the pointer touches it or the active window changes.
class frmTooltip : public QWidget {
    Q_OBJECT
public:
    explicit frmTooltip(const QString& text, const QFont* font);
    QLabel* lblTip() const { return m_label; }
    // The window that was active when the tip was shown.
    QPointer<QWidget> CtlHWnd;
    QTimer tmrTip;

signals:
    void closing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkActive();
    QLabel* m_label = nullptr;
};
