/*
 * A date box made of a QLineEdit and a drop button. Typing is limited to date characters, and
 * setText and the pop-up write dates using DateFormat. Each setter of a saved property emits
 * propertyChanged with that property's key. The drop button calls dropDown, which clears a
 * non-date, stores the box's date in the shared mdlCtlCalendar::CalDate, runs the pop-up (a test
 * runner when one is set, else frmCalendar) and writes the picked date back. readProperties and
 * writeProperties load and save the same keys against the same defaults.
 */
#include "Calendar.h"

#include "controls/KeyRule.h"
#include "controls/LegacyDate.h"
#include "controls/frmCalendar.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

const QString Calendar::kEmptyMask = QStringLiteral("  /  /    ");

namespace {

constexpr quint32 kBackDefault = OleColor::Window;
constexpr quint32 kForeDefault = OleColor::WindowText;
const QString kDefaultFormat = QStringLiteral("yyyy/mm/dd");
// Width of the drop button in pixels; the box's right text margin is this plus 2, so text stops
// before the button.
constexpr int kDropWidth = 16;

// One runner for every Calendar, held in a function-local static that is built on first use; it
// stays empty until setPopupRunner stores a function.
Calendar::PopupRunner& popupRunner()
{
    static Calendar::PopupRunner runner;
    return runner;
}

// The default runner: a modal frmCalendar on the stack, whose picked() is read after exec returns.
std::optional<QDate> runMonthPopup(const mdlCtlCalendar::CalendarRequest& request, QWidget* owner)
{
    frmCalendar popup(request, owner);
    popup.exec();
    return popup.picked();
}

// A filled downward triangle on a transparent 9 by 9 pixmap, used as the drop button's icon.
QPixmap dropTriangle()
{
    QPixmap pm(9, 9);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPoint tri[] = {{1, 3}, {8, 3}, {4, 7}};
    p.drawPolygon(tri, 3);
    return pm;
}

// The box's starting font; readProperties replaces it with the saved font or the ambient font.
QFont designFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    return f;
}

} // namespace

Calendar::Calendar(QWidget* parent, const Ambient& ambient)
    : QWidget(parent), m_ambient(ambient)
{
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("TxtDate"));
    m_text->setFont(designFont());
    // Only keys reach the box; no input method composes other characters into it.
    m_text->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Typed keys: digits pass, the full stop, colon, slash and backslash become "/", other
    // characters are refused; pasted and dropped text keeps to the same characters.
    KeyRule::dates(m_text);
    m_storedText = QString();
    // Every change to the box text, whether typed or set, reports "Text".
    connect(m_text, &QLineEdit::textChanged, this, [this] { changed("Text"); });

    m_drop = new QToolButton(this);
    m_drop->setObjectName(QStringLiteral("btnDropCalendar"));
    m_drop->setFocusPolicy(Qt::NoFocus);
    m_drop->setIcon(QIcon(dropTriangle()));
    m_drop->setIconSize(QSize(9, 9));
    connect(m_drop, &QToolButton::clicked, this, &Calendar::dropDown);

    // Focus given to the control goes to the text box; the drop button takes no focus of its own.
    setFocusProxy(m_text);
    setMinimumWidth(kMinimumWidth);
    // Starts at the 124 by 23 size hint, within the 92-pixel minimum width.
    resize(sizeHint());
    applyColours();
}

Calendar::~Calendar() = default;

void Calendar::changed(const char* name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

void Calendar::setPopupRunner(PopupRunner runner)
{
    popupRunner() = std::move(runner);
}

// An empty DateFormat, such as a null variant, falls back to yyyy/mm/dd.
QString Calendar::formatDate(const QDate& date) const
{
    const QString format = m_dateFormat.toString();
    return LegacyDate::format(date, format.isEmpty() ? kDefaultFormat : format);
}

// --- properties ------------------------------------------------------------------------------

QVariant Calendar::text() const
{
    return m_text->text();
}

void Calendar::setText(const QVariant& value)
{
    // Checked before anything is stored, so a set at design time changes neither the box nor
    // m_storedText.
    if (!m_ambient.userMode)
        RuntimeError::raise(387, errorSource(QStringLiteral("Calendar.Text")));
    // m_storedText keeps the value exactly as given, and writeProperties saves that value, while
    // the box shows the formatted form.
    m_storedText = value;
    if (value.isNull() || !value.isValid() || value.toString() == kEmptyMask) {
        m_text->clear();
    } else if (value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime) {
        m_text->setText(formatDate(value.toDate()));
    } else {
        const QString text = value.toString();
        // Text that LegacyDate parses as a date is rewritten in DateFormat; other text goes into
        // the box unchanged.
        const std::optional<QDate> date = LegacyDate::parse(text);
        m_text->setText(date ? formatDate(*date) : text);
    }
    // The box's own textChanged also reports "Text" when its text changes, so one set can report
    // "Text" twice.
    changed("Text");
}

void Calendar::setUpDownVisible(bool on)
{
    m_upDownVisible = on;
    changed("UpDownVisible");
}

QFont Calendar::textFont() const
{
    return m_text->font();
}

void Calendar::setTextFont(const QFont& font)
{
    m_text->setFont(font);
    changed("Font");
}

void Calendar::setBackColor(quint32 colour)
{
    m_backColor = colour;
    applyColours();
    changed("BackColor");
}

void Calendar::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    applyColours();
    changed("ForeColor");
}

void Calendar::applyColours()
{
    // Colours go into the text box's palette only; the drop button keeps its own palette.
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Base, OleColor::toQColorOrBlack(m_backColor));
    pal.setColor(QPalette::Text, OleColor::toQColorOrBlack(m_foreColor));
    m_text->setPalette(pal);
}

void Calendar::setBorderStyle(int style)
{
    m_borderStyle = style;
    // Any style other than 0 draws the box frame, so a style of 2 looks the same as 1.
    m_text->setFrame(style != 0);
    changed("BorderStyle");
}

void Calendar::setButtonToday(bool on)
{
    m_buttonToday = on;
    changed("ButtonToday");
}

void Calendar::setButtonNone(bool on)
{
    m_buttonNone = on;
    changed("ButtonNone");
}

void Calendar::setButtonTodayText(const QString& text)
{
    m_buttonTodayText = text;
    changed("ButtonTodayText");
}

void Calendar::setButtonNoneText(const QString& text)
{
    m_buttonNoneText = text;
    changed("ButtonNoneText");
}

void Calendar::setCalendar(bool on)
{
    m_calendar = on;
    // Hiding the button also removes the right text margin, so text can use the full width.
    m_drop->setVisible(on);
    m_text->setTextMargins(0, 0, on ? kDropWidth + 2 : 0, 0);
    changed("Calendar");
}

void Calendar::setDateFormat(const QVariant& format)
{
    m_dateFormat = format;
    changed("DateFormat");
}

// --- typing, leaving the box, the pop-up ------------------------------------------------------

// A mistyped date stays in the box when it is left, so its host can report it and the user
// correct it; only the drop button clears it (validate).

void Calendar::validate()
{
    // Empty text is kept; non-empty text that LegacyDate does not accept as a date is cleared.
    if (!m_text->text().isEmpty() && !LegacyDate::isDate(m_text->text()))
        m_text->clear();
}

void Calendar::dropDown()
{
    // One flag serves every Calendar: while any pop-up is open, a second dropDown returns at once.
    static bool open = false;
    if (open)
        return;
    validate();
    // CalDate is shared state. When the box is empty, CalDate keeps its earlier value and the
    // pop-up opens on that date.
    if (!m_text->text().isEmpty())
        mdlCtlCalendar::CalDate = LegacyDate::parse(m_text->text());

    mdlCtlCalendar::CalendarRequest request;
    // The control's rectangle in screen coordinates, so the pop-up can be placed against it.
    request.owner = QRect(mapToGlobal(QPoint(0, 0)), size());
    request.showToday = m_buttonToday;
    request.showNone = m_buttonNone;
    request.todayText = m_buttonTodayText;
    request.noneText = m_buttonNoneText;
    request.date = mdlCtlCalendar::CalDate;

    open = true;
    std::optional<QDate> picked;
    try {
        // A runner stored by setPopupRunner takes precedence; an empty std::function tests false,
        // which selects the frmCalendar pop-up.
        picked = popupRunner() ? popupRunner()(request, this) : runMonthPopup(request, this);
    } catch (...) {
        // Reset before rethrowing, so an exception from the runner does not leave every drop
        // button ignoring clicks.
        open = false;
        throw;
    }
    open = false;
    // A cancelled pop-up (nullopt) or an invalid date leaves both the box and CalDate as they
    // were.
    if (picked && picked->isValid()) {
        mdlCtlCalendar::CalDate = picked;
        m_text->setText(formatDate(*picked));
    }
    m_text->setFocus();
}

void Calendar::resizeEvent(QResizeEvent*)
{
    m_text->setGeometry(0, 0, width(), height());
    // The text box covers the whole control, and the button sits over its right end, 2 pixels in
    // from the top, right and bottom. For example, a 124 by 23 control puts the button at x 106, y
    // 2, with size 16 by 19.
    m_drop->setGeometry(width() - kDropWidth - 2, 2, kDropWidth, std::max(0, height() - 4));
    // The margin is applied again here because readProperties calls this with a null event after
    // loading Calendar.
    m_text->setTextMargins(0, 0, m_calendar ? kDropWidth + 2 : 0, 0);
}

// --- saved properties ------------------------------------------------------------------------

void Calendar::readProperties(const PropertyBag& bag)
{
    // A missing Font key means the parent's font, or the application font when the control has no
    // parent.
    const QFont ambientFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    m_value = bag.read(QStringLiteral("Value"), false).toBool();
    m_upDownVisible = bag.read(QStringLiteral("UpDownVisible"), true).toBool();
    // Stored as read; the box text is not filled from it here.
    m_storedText = bag.read(QStringLiteral("Text"), 0);
    // A set without "Enabled" loads disabled (the key has no default).
    setEnabled(bag.read(QStringLiteral("Enabled"), false).toBool());
    m_text->setFont(bag.read(QStringLiteral("Font"), ambientFont).value<QFont>());
    m_backColor = bag.read(QStringLiteral("BackColor"), kBackDefault).toUInt();
    m_foreColor = bag.read(QStringLiteral("ForeColor"), kForeDefault).toUInt();
    applyColours();
    m_borderStyle = bag.read(QStringLiteral("BorderStyle"), 1).toInt();
    m_text->setFrame(m_borderStyle != 0);
    m_calendar = bag.read(QStringLiteral("Calendar"), true).toBool();
    // The matching text margin is set by the resizeEvent call at the end.
    m_drop->setVisible(m_calendar);
    m_buttonToday = bag.read(QStringLiteral("ButtonToday"), true).toBool();
    m_buttonNone = bag.read(QStringLiteral("ButtonNone"), true).toBool();
    m_buttonTodayText = bag.read(QStringLiteral("ButtonTodayText"), QString()).toString();
    m_buttonNoneText = bag.read(QStringLiteral("ButtonNoneText"), QString()).toString();
    m_dateFormat = bag.read(QStringLiteral("DateFormat"), kDefaultFormat);
    // Lays out both children and applies the text margin for the loaded Calendar value.
    resizeEvent(nullptr);
}

void Calendar::writeProperties(PropertyBag& bag) const
{
    const QFont ambientFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    // Right alignment maps to 1, centre to 2 and anything else to 0; the value is only written
    // here and never read back.
    int alignment = 0;
    if (m_text->alignment() & Qt::AlignRight)
        alignment = 1;
    else if (m_text->alignment() & Qt::AlignHCenter)
        alignment = 2;
    bag.write(QStringLiteral("Value"), m_value, false);
    bag.write(QStringLiteral("UpDownVisible"), m_upDownVisible, true);
    bag.write(QStringLiteral("Text"), m_storedText, 0);
    // WA_ForceDisabled is set only by this widget's own setEnabled(false), so a control greyed out
    // by a disabled parent still saves Enabled as true.
    bag.write(QStringLiteral("Enabled"), !testAttribute(Qt::WA_ForceDisabled));
    bag.write(QStringLiteral("Font"), m_text->font(), ambientFont);
    bag.write(QStringLiteral("BackColor"), m_backColor, kBackDefault);
    bag.write(QStringLiteral("ForeColor"), m_foreColor, kForeDefault);
    bag.write(QStringLiteral("BorderStyle"), m_borderStyle, 1);
    bag.write(QStringLiteral("ButtonToday"), m_buttonToday, true);
    bag.write(QStringLiteral("ButtonNone"), m_buttonNone, true);
    bag.write(QStringLiteral("ButtonTodayText"), m_buttonTodayText, QString());
    bag.write(QStringLiteral("ButtonNoneText"), m_buttonNoneText, QString());
    bag.write(QStringLiteral("Alignment"), alignment, 0);
    bag.write(QStringLiteral("Calendar"), m_calendar, true);
    bag.write(QStringLiteral("DateFormat"), m_dateFormat, kDefaultFormat);
}
