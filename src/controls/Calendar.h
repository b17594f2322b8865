#pragma once
#include "controls/mdlCtlCalendar.h"
#include "platform/PropertyBag.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

// The date picker: a text box `TxtDate` that takes digits and "/" and keeps only dates, and a
// drop button `btnDropCalendar` that opens the month pop-up under the control.
class Calendar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Text READ text WRITE setText)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QVariant DateFormat READ dateFormat WRITE setDateFormat)

public:
    // The empty mask that, given as `Text`, empties the box.
    static const QString kEmptyMask;
    static constexpr int kMinimumWidth = 92;

    explicit Calendar(QWidget* parent = nullptr, const Ambient& ambient = {});
    ~Calendar() override;

    // The text of the box. Null and the empty mask empty it; a date (or text naming one) is
    // written with `DateFormat`; other text goes in as it is. Raises 387 at design time.
    QVariant text() const;
    void setText(const QVariant& value);

    bool upDownVisible() const { return m_upDownVisible; }
    void setUpDownVisible(bool on);
    QFont textFont() const;
    void setTextFont(const QFont& font);
    quint32 backColor() const { return m_backColor; }
    void setBackColor(quint32 colour);
    quint32 foreColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);
    // 0 none, 1 fixed single.
    int borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    bool buttonToday() const { return m_buttonToday; }
    void setButtonToday(bool on);
    bool buttonNone() const { return m_buttonNone; }
    void setButtonNone(bool on);
    QString buttonTodayText() const { return m_buttonTodayText; }
    void setButtonTodayText(const QString& text);
    QString buttonNoneText() const { return m_buttonNoneText; }
    void setButtonNoneText(const QString& text);
    // Whether the drop button is shown.
    bool calendarShown() const { return m_calendar; }
    void setCalendar(bool on);
    QVariant dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QVariant& format);

    // Drop button: takes the box's date (clearing a non-date first), runs the pop-up and writes
    // the picked date back. A cancelled pop-up leaves the box as it was.
    void dropDown();

    // Runs the pop-up for a request; nullopt when cancelled. Tests replace it; an empty
    // function returns to the month pop-up.
    using PopupRunner = std::function<std::optional<QDate>(const mdlCtlCalendar::CalendarRequest&, QWidget* owner)>;
    static void setPopupRunner(PopupRunner runner);

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    QLineEdit* textBox() const { return m_text; }
    QToolButton* dropButton() const { return m_drop; }

    QSize sizeHint() const override { return QSize(124, 23); }

signals:
    // A saved property changed (its key).
    void propertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void changed(const char* name);
    void validate();
    void applyColours();
    QString formatDate(const QDate& date) const;

    Ambient m_ambient;
    QLineEdit* m_text = nullptr;
    QToolButton* m_drop = nullptr;
    bool m_value = false;
    bool m_upDownVisible = true;
    QVariant m_storedText;
    bool m_calendar = true;
    bool m_buttonToday = true;
    bool m_buttonNone = true;
    QString m_buttonTodayText;
    QString m_buttonNoneText;
    QVariant m_dateFormat = QStringLiteral("yyyy/mm/dd");
    quint32 m_backColor = 0x80000005u;
    quint32 m_foreColor = 0x80000008u;
    int m_borderStyle = 1;
};
