#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QMimeData;
class QPoint;

// The rule of a text box that takes only some characters, for every way text gets in: typed keys,
// input-method text, paste (the paste keys, the context menu, the middle button) and drop. A typed
// character that breaks the rule is dropped silently (a box may ask for a beep instead); a pasted
// or dropped text that breaks it is refused whole with a beep. Either way nothing changes. Texts
// the program sets are not checked.
class KeyRule : public QObject {
    Q_OBJECT
public:
    enum class Source { Typed, Pasted };

    // The text that goes into the box for `inserted`, put over the selection of a box whose text
    // would then read `result`: `inserted` itself, a replacement, or nullopt to refuse it.
    using Check = std::function<std::optional<QString>(const QString& inserted, const QString& result, Source source)>;

    // The rule is a child of the box and ends with it.
    static KeyRule* install(QLineEdit* box, Check check);
    // Digits "0" to "9"; with maxLength > 0 typing and paste stop at that many characters.
    static KeyRule* digits(QLineEdit* box, int maxLength = 0);
    // Millimetres: typed digits and "-" pass anywhere, "." once; a pasted text must leave a number
    // (a leading "-", digits, one ".") whose twips fit 32 bits.
    static KeyRule* millimetres(QLineEdit* box);
    // A date: digits pass and ".", ":", "/" and "\" become "/".
    static KeyRule* dates(QLineEdit* box);

    // The rule of `box`, or nullptr.
    static KeyRule* of(const QLineEdit* box);

    // What the box would take of `inserted` at its cursor (over its selection).
    std::optional<QString> accepts(const QString& inserted, Source source) const;
    // A refused typed key beeps too, not only a refused paste or drop. Returns this rule.
    KeyRule* beepAtTypedKeys();
    // Test seam: what a refusal does instead of the system's beep (empty: the beep).
    static void setBeeper(std::function<void()> beeper);

    // Pastes `text` as the paste keys do: inserted when the rule takes it, else a beep. True when inserted.
    bool paste(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyRule(QLineEdit* box, Check check);
    std::optional<QString> acceptsAt(const QString& inserted, int from, int to, Source source) const;
    std::optional<QString> acceptsIn(const QString& text, const QString& inserted, int from, int to,
                                     Source source) const;
    bool pasteFromClipboard(bool selection);
    // True when the box may drop the text itself; moveWithin: a drag of its own selection.
    bool drop(const QMimeData* data, const QPoint& at, bool moveWithin);
    void showMenu(const QPoint& globalPos);

    QLineEdit* m_box;
    Check m_check;
    bool m_beepAtKeys = false;
};
