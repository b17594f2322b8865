#pragma once
#include "controls/MonthGridModel.h"
#include "controls/mdlCtlCalendar.h"

#include <QColor>
#include <QDialog>
#include <QTimer>

#include <optional>

class QPushButton;

// The month pop-up of the date picker: a frameless modal window with a month header and its
// arrows, the weekday row, a 7 x 6 grid of days and the buttons "今天" and "取消". A day click
// or "今天" accepts with that date; "取消" and Esc reject and hand nothing back.
class frmCalendar : public QDialog {
    Q_OBJECT
public:
    // The week starts on Sunday, as the weekday row reads 日 一 二 三 四 五 六.
    static constexpr Qt::DayOfWeek kFirstDayOfWeek = Qt::Sunday;
    // The months that can be shown.
    static constexpr int kFirstYear = 1899;
    static constexpr int kLastYear = 2101;

    explicit frmCalendar(const mdlCtlCalendar::CalendarRequest& request, QWidget* parent = nullptr,
                         const QDate& today = QDate::currentDate());
    ~frmCalendar() override;

    // The date picked; nullopt after a cancel or before the window closed.
    std::optional<QDate> picked() const { return m_picked; }

    // Where the pop-up goes for an owner rectangle: centred under it, or above it when the
    // owner lies low on the screen, kept on the screen.
    static QPoint placement(const QRect& owner, const QSize& size, const QRect& screen);

    // What is shown, for tests and the painter.
    QDate displayedDate() const { return m_displayed; }
    QString monthYearCaption() const;
    QString weekdayCaption(int column) const;
    const MonthGridModel& grid() const { return m_grid; }
    int todayCell() const { return m_todayCell; }
    int selectedCell() const { return m_selectedCell; }
    struct CellLook {
        QString caption; // "" for a hidden cell
        bool bold = false;
        QColor back;
        QColor fore;
    };
    CellLook cellLook(int cell) const;
    QRect cellRect(int cell) const;
    QRect monthDnRect() const;
    QRect monthUpRect() const;
    QPushButton* btnToday() const { return m_btnToday; }
    QPushButton* btnNone() const { return m_btnNone; }

    // One month forward (+1) or back (-1), within the years above.
    void stepMonth(int step);
    // While an arrow is held: one more step (the repeat timer calls it every 200 ms).
    void repeatTick();
    bool isRepeating() const { return m_repeat.isActive(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void arrangeButtons(const mdlCtlCalendar::CalendarRequest& request);
    void fill();
    void pickCell(int cell);
    void pickToday();
    int cellAt(const QPoint& pos) const;

    QDate m_today;
    QDate m_displayed;
    MonthGridModel m_grid;
    int m_todayCell = -1;
    int m_selectedCell = -1;
    int m_pressedCell = -1;
    int m_repeatStep = 0;
    QTimer m_repeat;
    std::optional<QDate> m_picked;
    QPushButton* m_btnToday = nullptr;
    QPushButton* m_btnNone = nullptr;
};
