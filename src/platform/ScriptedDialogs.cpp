#include "ScriptedDialogs.h"

#include "OleColor.h"

#include <QPrinter>

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown& s : shown) {
        if (s.kind == QLatin1String("message"))
            out << s.text;
    }
    return out;
}

// Builds the whole filtered list on each call, so the cost grows with the number of recorded
// dialogs.
int ScriptedDialogs::messageCount() const
{
    return static_cast<int>(messages().size());
}

const ScriptedDialogs::Shown* ScriptedDialogs::lastMessage() const
{
    // Walks from the end so the newest message is found; the pointer refers into shown and holds
    // only until shown next grows.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        if (it->kind == QLatin1String("message"))
            return &*it;
    }
    return nullptr;
}

int ScriptedDialogs::message(QWidget*, const QString& text, int style, const QString& title)
{
    Shown s{QStringLiteral("message"), text, title, style, {}, {}, {}, {}};
    shown << s;
    // onShow runs after the record is stored and before an answer is taken, so it can inspect
    // shown and still queue the answer this call returns.
    if (onShow)
        onShow(s);
    // A queued answer is returned as it is, without checking it against the buttons in style.
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    // The mask drops the icon bits (see Shown::icon), so the default depends only on the button
    // set.
    switch (style & 0x0F) {
    case MsgBox::AbortRetryIgnore: return MsgBox::Abort;
    case MsgBox::YesNoCancel:
    case MsgBox::YesNo: return MsgBox::Yes;
    case MsgBox::RetryCancel: return MsgBox::Retry;
    default: return MsgBox::OK;
    }
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& prompt, const QString& title,
                                              const QString& defaultText)
{
    // defaultText is recorded as initial, but with no queued answer the result is nullopt, a
    // cancel, not the default text.
    Shown s{QStringLiteral("input"), prompt, title, 0, defaultText, {}, {}, {}};
    shown << s;
    if (onShow)
        onShow(s);
    if (!inputAnswers.isEmpty())
        return inputAnswers.takeFirst();
    return std::nullopt;
}

QString ScriptedDialogs::nextFile()
{
    // An empty string is what open, save and folder dialogs return for a cancel.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString& initialPath, const QString& filter)
{
    Shown s{QStringLiteral("open"), {}, title, 0, initialPath, filter, {}, {}};
    shown << s;
    if (onShow)
        onShow(s);
    return nextFile();
}

QString ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString& initialPath, const QString& filter)
{
    Shown s{QStringLiteral("save"), {}, title, 0, initialPath, filter, {}, {}};
    shown << s;
    if (onShow)
        onShow(s);
    return nextFile();
}

QString ScriptedDialogs::browseFolder(QWidget*, const QString& prompt, const QString& initialFolder)
{
    Shown s{QStringLiteral("folder"), prompt, {}, 0, initialFolder, {}, {}, {}};
    shown << s;
    if (onShow)
        onShow(s);
    return nextFile();
}

std::optional<QFont> ScriptedDialogs::chooseFont(QWidget*, const QFont& initial)
{
    Shown s{QStringLiteral("font"), {}, {}, 0, {}, {}, {}, initial};
    shown << s;
    if (onShow)
        onShow(s);
    // A queued nullopt cancels just as an empty queue does.
    return fontAnswers.isEmpty() ? std::nullopt : fontAnswers.takeFirst();
}

bool ScriptedDialogs::choosePrinter(QWidget*, QPrinter& printer)
{
    // The printer's name is recorded as text; printer itself is never changed here.
    Shown s{QStringLiteral("printer"), printer.printerName(), {}, 0, {}, {}, {}, {}};
    shown << s;
    if (onShow)
        onShow(s);
    // With no queued answer the printer dialog counts as cancelled.
    return printerAnswers.isEmpty() ? false : printerAnswers.takeFirst();
}

QStringList ScriptedDialogs::pickFiles(QWidget*, const FileRequest& request)
{
    // Any mode other than Save is recorded as "open".
    const QString kind = request.mode == FileRequest::Save ? QStringLiteral("save") : QStringLiteral("open");
    Shown s{kind, {}, request.title, 0, request.folder, request.filter, request, {}};
    shown << s;
    // The request is kept twice, in the Shown record and in fileRequests.
    fileRequests << request;
    if (onShow)
        onShow(s);
    // A queued list wins; otherwise one answer comes from fileAnswers, e.g. {"a.txt"} gives
    // ["a.txt"] and a queued "" gives an empty list.
    if (!fileListAnswers.isEmpty())
        return fileListAnswers.takeFirst();
    const QString one = nextFile();
    return one.isEmpty() ? QStringList() : QStringList{one};
}

std::optional<quint32> ScriptedDialogs::pickColour(QWidget*, quint32 initial, std::array<quint32, 16>& customColours,
                                                   bool fullOpen)
{
    // The starting colour is recorded as decimal text in initial and, through
    // OleColor::toQColorOrBlack, as startValue.
    Shown s{QStringLiteral("colour"), {}, {}, 0, QString::number(initial), {}, {}, OleColor::toQColorOrBlack(initial)};
    shown << s;
    // customColours is copied at call time and never written back, so the caller's array is left
    // as it was.
    colourDialogs << ColourShown{initial, customColours, fullOpen};
    if (onShow)
        onShow(s);
    return colourAnswers.isEmpty() ? std::nullopt : colourAnswers.takeFirst();
}
