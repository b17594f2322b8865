/*
 * Runs a frameless modal pop-up that shows one month as a grid of day cells, placed below or above
 * an owner rectangle and kept on its screen. fill rebuilds the MonthGridModel for the displayed
 * month and locates today. Mouse handlers turn clicks into month steps, repeated by a 200 ms timer
 * while an arrow is held, or into a pick of the cell that was both pressed and released. A pick or
 * the today button sets m_picked and accepts, and the second button rejects. Years stay within
 * kFirstYear..kLastYear.
 */
#include "frmCalendar.h"

#include "platform/OleColor.h"

#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// Pixel layout of the 126-pixel-wide window.
constexpr int kWidth = 126;
constexpr int kHeightWithButtons = 173;
constexpr int kHeightWithoutButtons = 145;
constexpr int kBandHeight = 21;
constexpr int kCellLeft = 3;
constexpr int kCellTop = 40;
// The pitch is one pixel less than the cell size, so neighbouring cells overlap by a pixel, and
// cellAt gives the lower-numbered cell.
constexpr int kCellPitchX = 16;
constexpr int kCellPitchY = 18;
constexpr int kCellSize = 17;
constexpr int kButtonTop = 148;
constexpr int kButtonWidth = 49;
constexpr int kButtonHeight = 20;
// The pop-up goes above an owner whose bottom lies this far into the lower half.
constexpr int kLowOwnerMargin = 100;
// Subtracted from the owner's bottom when the pop-up is moved above the owner.
constexpr int kRaise = 193;

const QColor kSilver = OleColor::toQColor(0xC0C0C0u);
const QColor kRed = OleColor::toQColor(0x0000FFu);
const QColor kBlue = OleColor::toQColor(0xFF0000u);

// Names of months and weekdays come from one fixed locale, whatever the machine's.
const QLocale& uiLocale()
{
    // Built once, on first use.
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

QFont songti9()
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(9);
    return f;
}

QFont dayFont(bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

} // namespace

// m_grid built here uses the unclamped date, and fill rebuilds it after the year clamp.
frmCalendar::frmCalendar(const mdlCtlCalendar::CalendarRequest& request, QWidget* parent, const QDate& today)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_today(today),
      m_displayed(request.date && request.date->isValid() ? *request.date : today),
      m_grid(m_displayed.year(), m_displayed.month(), kFirstDayOfWeek)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, OleColor::toQColor(OleColor::Window));
    setPalette(pal);
    // A year too early shows January of kFirstYear; a year too late shows December of kLastYear.
    if (m_displayed.year() < kFirstYear)
        m_displayed = QDate(kFirstYear, 1, 1);
    else if (m_displayed.year() > kLastYear)
        m_displayed = QDate(kLastYear, 12, 1);

    m_btnToday = new QPushButton(QStringLiteral("今天"), this);
    m_btnToday->setObjectName(QStringLiteral("btnToday"));
    m_btnNone = new QPushButton(QStringLiteral("取消"), this);
    m_btnNone->setObjectName(QStringLiteral("btnNone"));
    for (QPushButton* b : {m_btnToday, m_btnNone}) {
        b->setFont(songti9());
        // No focus and no auto-default, so the buttons never take the keyboard or act as the
        // default button.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_btnToday, &QPushButton::clicked, this, &frmCalendar::pickToday);
    connect(m_btnNone, &QPushButton::clicked, this, &QDialog::reject);
    arrangeButtons(request);

    m_repeat.setInterval(200);
    connect(&m_repeat, &QTimer::timeout, this, &frmCalendar::repeatTick);

    fill();
    // Today is preselected when its month is shown.
    m_selectedCell = m_todayCell;

    const QScreen* screen = QGuiApplication::screenAt(request.owner.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // size() is read after arrangeButtons has set the fixed size; with no screen at all, the
    // window is not moved.
    if (screen)
        move(placement(request.owner, size(), screen->availableGeometry()));
}

frmCalendar::~frmCalendar() = default;

QPoint frmCalendar::placement(const QRect& owner, const QSize& size, const QRect& screen)
{
    // Example with a 1920 x 1040 screen at (0, 0): an owner bottom of 520 is not below 520 + 100,
    // so it stays and the top is 520. A bottom of 900 is lower, so it becomes 707. Both fit under
    // the screen bottom minus the height, which is 867 here.
    int bottom = owner.y() + owner.height();
    if (screen.y() + screen.height() / 2 < bottom - kLowOwnerMargin)
        bottom -= kRaise;
    int left = owner.x() + owner.width() / 2 - size.width() / 2;
    // A centred left edge is kept inside the screen; the left bound wins if the pop-up is wider
    // than the screen.
    left = std::max(screen.left(), std::min(left, screen.x() + screen.width() - size.width()));
    const int top = std::max(screen.top(), std::min(bottom, screen.y() + screen.height() - size.height()));
    return QPoint(left, top);
}

void frmCalendar::arrangeButtons(const mdlCtlCalendar::CalendarRequest& request)
{
    // Empty request texts keep the buttons' default captions.
    if (!request.todayText.isEmpty())
        m_btnToday->setText(request.todayText);
    if (!request.noneText.isEmpty())
        m_btnNone->setText(request.noneText);
    m_btnToday->setVisible(request.showToday);
    m_btnNone->setVisible(request.showNone);
    // 578 twips is 38.5 pixels: the lone button sits in the middle.
    constexpr int kLone = 38;
    if (request.showToday && request.showNone) {
        m_btnToday->setGeometry(8, kButtonTop, kButtonWidth, kButtonHeight);
        m_btnNone->setGeometry(67, kButtonTop, kButtonWidth, kButtonHeight);
    } else if (request.showToday) {
        m_btnToday->setGeometry(kLone, kButtonTop, kButtonWidth, kButtonHeight);
    } else if (request.showNone) {
        m_btnNone->setGeometry(kLone, kButtonTop, kButtonWidth, kButtonHeight);
    }
    // Without any button, the window is shortened so that the button row is gone.
    setFixedSize(kWidth, request.showToday || request.showNone ? kHeightWithButtons : kHeightWithoutButtons);
}

void frmCalendar::fill()
{
    m_grid = MonthGridModel(m_displayed.year(), m_displayed.month(), kFirstDayOfWeek);
    m_todayCell = m_grid.cellOf(m_today);
    // Every rebuild clears the selection, so stepping the month loses a picked cell.
    m_selectedCell = -1;
    update();
}

QString frmCalendar::monthYearCaption() const
{
    return uiLocale().monthName(m_displayed.month(), QLocale::LongFormat) + QStringLiteral("  ")
        + QString::number(m_displayed.year());
}

QString frmCalendar::weekdayCaption(int column) const
{
    const QString name = uiLocale().dayName(m_grid.weekdayOfColumn(column), QLocale::ShortFormat);
    // Only the last character of the short day name is shown, in lower case.
    return name.right(1).toLower();
}

frmCalendar::CellLook frmCalendar::cellLook(int cell) const
{
    CellLook look;
    look.caption = m_grid.caption(cell);
    look.back = OleColor::toQColor(OleColor::Window);
    look.fore = m_grid.isWeekendColumn(cell % MonthGridModel::kColumns) ? kRed
                                                                        : OleColor::toQColor(OleColor::WindowText);
    // Today gets a silver back and the selection a blue fore, and both are bold; a selected today
    // cell has both.
    if (cell == m_todayCell) {
        look.bold = true;
        look.back = kSilver;
    }
    if (cell == m_selectedCell) {
        look.bold = true;
        look.fore = kBlue;
    }
    return look;
}

QRect frmCalendar::cellRect(int cell) const
{
    // Example: cell 10 is column 3, row 1, so the rectangle is at (51, 58), 17 x 17.
    const int column = cell % MonthGridModel::kColumns;
    const int row = cell / MonthGridModel::kColumns;
    return QRect(kCellLeft + kCellPitchX * column, kCellTop + kCellPitchY * row, kCellSize, kCellSize);
}

QRect frmCalendar::monthDnRect() const
{
    return QRect(2, 2, 17, 17);
}

QRect frmCalendar::monthUpRect() const
{
    // The right arrow lies 19 pixels inside the right edge, at x = 107.
    return QRect(kWidth - 19, 2, 17, 17);
}

int frmCalendar::cellAt(const QPoint& pos) const
{
    for (int cell = 0; cell < MonthGridModel::kCells; ++cell) {
        if (cellRect(cell).contains(pos))
            return cell;
    }
    return -1;
}

void frmCalendar::stepMonth(int step)
{
    const QDate next = m_displayed.addMonths(step);
    // A step past the year range is ignored, and a held arrow keeps ticking without any change.
    if (next.year() < kFirstYear || next.year() > kLastYear)
        return;
    m_displayed = next;
    fill();
}

void frmCalendar::repeatTick()
{
    if (m_repeatStep != 0)
        stepMonth(m_repeatStep);
}

void frmCalendar::pickCell(int cell)
{
    const int day = m_grid.dayAt(cell);
    // A day of 0 marks a blank cell of the grid, which cannot be picked.
    if (day == 0)
        return;
    m_selectedCell = cell;
    m_picked = QDate(m_grid.year(), m_grid.month(), day);
    accept();
}

void frmCalendar::pickToday()
{
    m_picked = m_today;
    accept();
}

void frmCalendar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    m_pressedCell = -1;
    // An arrow press steps once at once, and the timer then repeats the step until release.
    if (monthUpRect().contains(pos) || monthDnRect().contains(pos)) {
        m_repeatStep = monthUpRect().contains(pos) ? 1 : -1;
        stepMonth(m_repeatStep);
        m_repeat.start();
        return;
    }
    m_pressedCell = cellAt(pos);
}

void frmCalendar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Releasing after an arrow press only stops the repeat, and never picks a cell.
    if (m_repeatStep != 0) {
        m_repeat.stop();
        m_repeatStep = 0;
        return;
    }
    const int cell = cellAt(e->position().toPoint());
    // A day is picked only when the press and the release land on the same cell.
    if (cell >= 0 && cell == m_pressedCell)
        pickCell(cell);
    m_pressedCell = -1;
}

void frmCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), OleColor::toQColor(OleColor::Window));

    // Header band with the arrows and the month caption.
    p.fillRect(QRect(0, 0, width(), kBandHeight), kSilver);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QRect dn = monthDnRect();
    const QRect up = monthUpRect();
    // The left triangle points left and the right one points right, both drawn around the centres
    // of the arrow rectangles.
    const QPointF dnPoly[] = {{dn.center().x() + 2.5, dn.center().y() - 4.0},
                              {dn.center().x() + 2.5, dn.center().y() + 4.0},
                              {dn.center().x() - 2.0, dn.center().y() + 0.0}};
    const QPointF upPoly[] = {{up.center().x() - 2.0, up.center().y() - 4.0},
                              {up.center().x() - 2.0, up.center().y() + 4.0},
                              {up.center().x() + 2.5, up.center().y() + 0.0}};
    p.drawPolygon(dnPoly, 3);
    p.drawPolygon(upPoly, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setFont(songti9());
    p.drawText(QRect(20, 2, width() - 40, kBandHeight - 3), Qt::AlignCenter, monthYearCaption());

    // Weekday row.
    for (int column = 0; column < MonthGridModel::kColumns; ++column) {
        p.setPen(m_grid.isWeekendColumn(column) ? kRed : OleColor::toQColor(OleColor::WindowText));
        p.drawText(QRect(kCellLeft + 3 + kCellPitchX * column, 22, kCellSize, 15), Qt::AlignCenter,
                   weekdayCaption(column));
    }
    p.setPen(kSilver);
    // Silver rules under the weekday row and above the button row.
    p.drawLine(5, 37, width() - 6, 37);
    p.drawLine(5, 144, width() - 6, 144);

    // Days.
    for (int cell = 0; cell < MonthGridModel::kCells; ++cell) {
        const CellLook look = cellLook(cell);
        // Blank cells are skipped and show the window background.
        if (look.caption.isEmpty())
            continue;
        const QRect r = cellRect(cell);
        p.fillRect(r, look.back);
        p.setPen(look.fore);
        p.setFont(dayFont(look.bold));
        // Day numbers are right-aligned, two pixels inside the cell.
        p.drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, look.caption);
    }

    // A thin frame, as the window has no border of its own.
    p.setPen(OleColor::toQColor(OleColor::ButtonShadow));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel so that the frame falls inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
