/*
 * Enforces a per-box character rule by filtering the events of one QLineEdit. Key presses,
 * input-method commits, drops, the context menu and the middle-button release all end in accepts
 * or acceptsIn, which build the text the box would hold and ask the stored check what to insert.
 * The rule is a child of the box, found again by its object name, so install replaces any earlier
 * rule and of finds the current one. When the check returns exactly what came in, the box is
 * usually left to insert it itself; a replacement is inserted by the rule and the event is
 * swallowed. Every refusal goes through one shared beeper.
 */
#include "KeyRule.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace {
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A function-local static, so one beeper replaces the system beep for every rule at once;
// setBeeper stores into it.
std::function<void()>& beeper()
{
    static std::function<void()> b;
    return b;
}

void refuse()
{
    if (beeper())
        beeper()();
    else
        QApplication::beep();
}
} // namespace

KeyRule::KeyRule(QLineEdit* box, Check check)
    : QObject(box), m_box(box), m_check(std::move(check))
{
    // of looks the rule up by this name among the box's direct children, so the name has to stay
    // the same in both places.
    setObjectName(QStringLiteral("KeyRule"));
    box->installEventFilter(this);
}

KeyRule* KeyRule::beepAtTypedKeys()
{
    m_beepAtKeys = true;
    return this;
}

void KeyRule::setBeeper(std::function<void()> b)
{
    beeper() = std::move(b);
}

KeyRule* KeyRule::install(QLineEdit* box, Check check)
{
    // A box keeps at most one rule: the earlier one stops filtering and is deleted before the new
    // one is made.
    if (KeyRule* old = of(box)) {
        box->removeEventFilter(old);
        delete old;
    }
    return new KeyRule(box, std::move(check));
}

KeyRule* KeyRule::of(const QLineEdit* box)
{
    return box ? box->findChild<KeyRule*>(QStringLiteral("KeyRule"), Qt::FindDirectChildrenOnly) : nullptr;
}

KeyRule* KeyRule::digits(QLineEdit* box, int maxLength)
{
    return install(box, [maxLength](const QString& inserted, const QString& result, Source) -> std::optional<QString> {
        for (const QChar c : inserted)
            if (!isDigit(c))
                return std::nullopt;
        // A longer text the program put in stays; what is typed or pasted must leave the limit kept.
        if (maxLength > 0 && result.size() > maxLength)
            return std::nullopt;
        return inserted;
    });
}

KeyRule* KeyRule::millimetres(QLineEdit* box)
{
    return install(box, [](const QString& inserted, const QString& result, Source source) -> std::optional<QString> {
        for (const QChar c : inserted)
            if (!isDigit(c) && c != QLatin1Char('-') && c != QLatin1Char('.'))
                return std::nullopt;
        // A point only while the box holds none; other keys pass whatever the box holds.
        if (inserted.contains(QLatin1Char('.')) && result.count(QLatin1Char('.')) > 1)
            return std::nullopt;
        if (source == Source::Typed)
            return inserted; // "-" passes anywhere while typing
        // An optional leading minus, then digits with an optional point and more digits, or a
        // point followed by digits. "-12." and ".5" match, while "-" or "." alone do not, so a
        // paste must leave a complete number.
        static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
        if (!number.match(result).hasMatch())
            return std::nullopt;
        bool ok = false;
        const double mm = result.toDouble(&ok);
        // Multiplying by 56.7 gives twips. For example, 40000000 mm gives about 2268000000 twips,
        // which is above INT_MAX (2147483647), so it is refused.
        if (!ok || std::abs(mm) * 56.7 > double(INT_MAX))
            return std::nullopt;
        return inserted;
    });
}

KeyRule* KeyRule::dates(QLineEdit* box)
{
    return install(box, [](const QString& inserted, const QString&, Source) -> std::optional<QString> {
        QString out;
        // Each separator becomes "/", so typing "3.5" inserts "3/5". A letter refuses the whole
        // insertion, not just itself.
        for (const QChar c : inserted) {
            if (isDigit(c))
                out += c;
            else if (QStringLiteral(".:/\\").contains(c))
                out += QLatin1Char('/');
            else
                return std::nullopt;
        }
        return out;
    });
}

std::optional<QString> KeyRule::acceptsAt(const QString& inserted, int from, int to, Source source) const
{
    return acceptsIn(m_box->text(), inserted, from, to, source);
}

std::optional<QString> KeyRule::acceptsIn(const QString& text, const QString& inserted, int from, int to,
                                          Source source) const
{
    if (inserted.isEmpty())
        return inserted; // takes away the selection, as Delete does
    // result is the text the check judges. For example, text "1234" with from 1, to 3 and inserted
    // "9" gives "194".
    const QString result = text.left(from) + inserted + text.mid(to);
    auto taken = m_check(inserted, result, source);
    // The length test below counts the check's replacement, but compares result with the old text.
    // With maxLength 5 and text "1234", inserting "56" at the end gives 4 + 2 = 6 > 5 and a longer
    // text, so it is refused. An insertion over a selection that leaves the text no longer still
    // passes.
    if (!taken)
        return std::nullopt;
    // The box would cut the text silently: refused instead.
    if (text.left(from).size() + taken->size() + text.mid(to).size() > m_box->maxLength()
        && result.size() > text.size())
        return std::nullopt;
    return taken;
}

std::optional<QString> KeyRule::accepts(const QString& inserted, Source source) const
{
    // Without a selection, from and to are both the cursor, so the insertion replaces nothing.
    int from = m_box->cursorPosition(), to = from;
    if (m_box->hasSelectedText()) {
        from = m_box->selectionStart();
        to = from + m_box->selectedText().size();
    }
    return acceptsAt(inserted, from, to, source);
}

bool KeyRule::paste(const QString& text)
{
    // A read-only box takes nothing and does not beep.
    if (m_box->isReadOnly())
        return false;
    const auto taken = accepts(text, Source::Pasted);
    if (!taken) {
        refuse();
        return false;
    }
    m_box->insert(*taken);
    return true;
}

bool KeyRule::pasteFromClipboard(bool selection)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const auto mode = selection ? QClipboard::Selection : QClipboard::Clipboard;
    const QString text = clipboard->text(mode);
    // An empty clipboard with a selection still goes on: "" is accepted and inserting it removes
    // the selected text.
    if (text.isEmpty() && !m_box->hasSelectedText())
        return false;
    return paste(text);
}

bool KeyRule::drop(const QMimeData* data, const QPoint& at, bool moveWithin)
{
    if (!data || !data->hasText() || m_box->isReadOnly())
        return false;
    // pos is the character position under the drop point, in the box's current text.
    int pos = m_box->cursorPositionAt(at);
    const QString text = data->text();
    QString before = m_box->text();
    if (moveWithin && m_box->hasSelectedText()) {
        // The selection moves: it leaves its place first.
        const int start = m_box->selectionStart(), length = int(m_box->selectedText().size());
        if (pos >= start && pos <= start + length)
            return true; // onto itself: nothing changes
        before.remove(start, length);
        // Example: in "abcdef" with "bc" selected (start 1, length 2), a drop at 5 is checked
        // against "adef" at position 3.
        if (pos > start)
            pos -= length;
    }
    const auto taken = acceptsIn(before, text, pos, pos, Source::Pasted);
    // A move is taken only unchanged; a move that the check would rewrite is refused.
    if (!taken || (moveWithin && *taken != text)) {
        refuse();
        return false;
    }
    if (*taken == text)
        return true; // the box drops it itself
    // A rewritten drop is inserted here, and false is returned so that the filter ignores the
    // event and the box adds nothing more.
    m_box->setCursorPosition(pos);
    m_box->insert(*taken);
    return false;
}

void KeyRule::showMenu(const QPoint& globalPos)
{
    QMenu* menu = m_box->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The box's own paste item, by its caption as the box makes it (shortcut text after a tab).
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* a : menu->actions()) {
        if (a->text().section(QLatin1Char('\t'), 0, 0) == paste) {
            // All earlier connections of triggered are cut, so this item pastes only through the
            // rule.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this] { pasteFromClipboard(false); });
        }
    }
    menu->popup(globalPos);
}

bool KeyRule::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_box->isReadOnly())
            return false;
        // Checked before the text test, which would otherwise pass the paste key on to the box's
        // own unchecked paste.
        if (key->matches(QKeySequence::Paste)) {
            pasteFromClipboard(false);
            return true;
        }
        const QString typed = key->text();
        if (typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7f
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false; // Backspace, arrows, shortcuts edit as usual
        const auto taken = accepts(typed, Source::Typed);
        if (!taken) {
            if (m_beepAtKeys)
                refuse();
            // A refused key is swallowed either way; it beeps only after beepAtTypedKeys.
            return true;
        }
        // An unchanged key is left for the box to insert itself.
        if (*taken == typed)
            return false;
        m_box->insert(*taken);
        return true;
    }
    case QEvent::InputMethod: {
        // Composed text passes character by character, as typed keys do.
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString commit = im->commitString();
        if (commit.isEmpty() || m_box->isReadOnly())
            return false;
        QString taken;
        bool dropped = false;
        for (const QChar c : commit) {
            // Each character is checked together with what was already taken, so it is judged
            // after the earlier ones of the same commit. A refused character is dropped and the
            // rest go on.
            if (const auto t = accepts(taken + c, Source::Typed))
                taken = *t;
            else
                dropped = true;
        }
        if (dropped && m_beepAtKeys)
            refuse();
        if (!taken.isEmpty())
            m_box->insert(taken);
        // Swallowed even when nothing was taken, so refused composed text never reaches the box.
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(event);
        // Only a move of the box's own text counts as within; a copy from the box is checked as a
        // plain insertion.
        const bool within = d->source() == m_box && d->dropAction() == Qt::MoveAction;
        if (drop(d->mimeData(), d->position().toPoint(), within))
            return false;
        d->ignore();
        return true;
    }
    case QEvent::ContextMenu:
        // Every context menu becomes one whose paste item runs through the rule.
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection() || m_box->isReadOnly())
            return false;
        // The cursor moves to the click point first, so the selection clipboard goes in there.
        m_box->setCursorPosition(m_box->cursorPositionAt(m->position().toPoint()));
        pasteFromClipboard(true);
        return true;
    }
    default:
        return false;
    }
}
