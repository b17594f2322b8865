/*
 * Routes every dialog through one replaceable Dialogs instance, made as QtDialogs the first time
 * instance() finds none. QtDialogs turns the numeric message-box styles into a QMessageBox with
 * Chinese button labels, converts "description|pattern" filters with qtFilter before each file
 * dialog, and turns 0x00BBGGRR colour values into QColor and back through OleColor. chooseFile and
 * chooseColor are built on the virtual pickFiles and pickColour, so an instance set by setInstance
 * also answers them.
 */
#include "Dialogs.h"

#include "OleColor.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {
// Empty until instance() first runs, and again after setInstance(nullptr), when the next
// instance() call makes a fresh QtDialogs.
std::shared_ptr<Dialogs>& current()
{
    static std::shared_ptr<Dialogs> d;
    return d;
}

QString& applicationTitle()
{
    static QString title;
    return title;
}
} // namespace

Dialogs& Dialogs::instance()
{
    if (!current())
        current() = std::make_shared<QtDialogs>();
    return *current();
}

void Dialogs::setInstance(std::shared_ptr<Dialogs> dialogs)
{
    current() = std::move(dialogs);
}

QString Dialogs::defaultTitle()
{
    return applicationTitle().isEmpty() ? QApplication::applicationName() : applicationTitle();
}

void Dialogs::setDefaultTitle(const QString& title)
{
    applicationTitle() = title;
}

QString Dialogs::qtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Reads description and pattern in pairs; a last description with no pattern after it is
    // dropped. Example: "Text (*.txt)|*.txt;*.log|All|*.*" gives "Text (*.txt *.log);;All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        const QString pattern = patterns.join(QLatin1Char(' '));
        // The description's own "(...)" is cut because the format below adds the pattern list in
        // parentheses, which would otherwise show two lists.
        if (desc.contains(QLatin1Char('(')))
            desc = desc.left(desc.indexOf(QLatin1Char('('))).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, pattern);
    }
    return out.join(QStringLiteral(";;"));
}

int QtDialogs::message(QWidget* parent, const QString& text, int style, const QString& title)
{
    QMessageBox box(parent);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? defaultTitle() : title);
    // Bits 0x70 hold the icon, 0x0F the button set and 256/512 the default button, as in
    // MsgBox::Style; any other icon value shows no icon.
    switch (style & 0x70) {
    case MsgBox::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgBox::Question: box.setIcon(QMessageBox::Question); break;
    case MsgBox::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgBox::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Each entry keeps the result its button returns; `made` is filled in the same order, so an
    // index into one is an index into the other.
    struct B { const char* text; int result; QMessageBox::ButtonRole role; };
    QList<B> buttons;
    switch (style & 0x0F) {
    case MsgBox::OKCancel: buttons = {{"确定", MsgBox::OK, QMessageBox::AcceptRole}, {"取消", MsgBox::Cancel, QMessageBox::RejectRole}}; break;
    case MsgBox::AbortRetryIgnore: buttons = {{"中止", MsgBox::Abort, QMessageBox::RejectRole}, {"重试", MsgBox::Retry, QMessageBox::AcceptRole}, {"忽略", MsgBox::Ignore, QMessageBox::AcceptRole}}; break;
    case MsgBox::YesNoCancel: buttons = {{"是", MsgBox::Yes, QMessageBox::YesRole}, {"否", MsgBox::No, QMessageBox::NoRole}, {"取消", MsgBox::Cancel, QMessageBox::RejectRole}}; break;
    case MsgBox::YesNo: buttons = {{"是", MsgBox::Yes, QMessageBox::YesRole}, {"否", MsgBox::No, QMessageBox::NoRole}}; break;
    case MsgBox::RetryCancel: buttons = {{"重试", MsgBox::Retry, QMessageBox::AcceptRole}, {"取消", MsgBox::Cancel, QMessageBox::RejectRole}}; break;
    default: buttons = {{"确定", MsgBox::OK, QMessageBox::AcceptRole}}; break;
    }
    QList<QPushButton*> made;
    for (const B& b : buttons)
        made << box.addButton(QString::fromUtf8(b.text), b.role);
    // DefaultButton3 is checked first. When the index is past the last button, as with
    // DefaultButton3 on YesNo, no default is set. Example: YesNo | DefaultButton2 gives index 1,
    // the "否" button.
    int def = (style & MsgBox::DefaultButton3) ? 2 : (style & MsgBox::DefaultButton2) ? 1 : 0;
    if (def < made.size())
        box.setDefaultButton(made[def]);
    // The hidden Cancel is appended to both lists so they stay parallel and the loop below makes
    // it the Esc button.
    if (style & MsgBox::EscapeCancels) {
        buttons.append({"取消", MsgBox::Cancel, QMessageBox::RejectRole});
        made << box.addButton(QString::fromUtf8(buttons.last().text), buttons.last().role);
        made.last()->hide();
    }
    // Esc answers Cancel where there is one, else the only button.
    for (int i = 0; i < buttons.size(); ++i) {
        // When several entries match, the last one set wins; a set with several buttons and no
        // Cancel, such as YesNo without EscapeCancels, gets no escape button here.
        if (buttons[i].result == MsgBox::Cancel || buttons.size() == 1)
            box.setEscapeButton(made[i]);
    }
    box.exec();
    for (int i = 0; i < made.size(); ++i) {
        if (box.clickedButton() == made[i])
            return buttons[i].result;
    }
    // Reached when the clicked button is none of those made: a one-button box answers OK, any
    // other Cancel.
    return buttons.size() == 1 ? MsgBox::OK : MsgBox::Cancel;
}

std::optional<QString> QtDialogs::input(QWidget* parent, const QString& prompt, const QString& title,
                                        const QString& defaultText)
{
    bool ok = false;
    // ok tells a cancel apart from an accepted empty text, which is returned as an empty string.
    QString text = QInputDialog::getText(parent, title.isEmpty() ? defaultTitle() : title,
                                         prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& initialPath,
                            const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, initialPath, qtFilter(filter));
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& initialPath,
                            const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, initialPath, qtFilter(filter));
}

QString QtDialogs::browseFolder(QWidget* parent, const QString& prompt, const QString& initialFolder)
{
    return QFileDialog::getExistingDirectory(parent, prompt, initialFolder);
}

std::optional<QFont> QtDialogs::chooseFont(QWidget* parent, const QFont& initial)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return std::nullopt;
    return chosen;
}

bool QtDialogs::choosePrinter(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QStringList QtDialogs::pickFiles(QWidget* parent, const FileRequest& request)
{
    // The filter is converted before nameFilters() is read, so filterIndex, counted from 1, picks
    // among the converted entries; 0 or a number past the end keeps the first.
    QFileDialog dialog(parent, request.title, request.folder, qtFilter(request.filter));
    QString suffix = request.defaultSuffix;
    // Leading dots are removed, so ".pdf" becomes "pdf" for setDefaultSuffix.
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    const QStringList filters = dialog.nameFilters();
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    switch (request.mode) {
    case FileRequest::Open:
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileRequest::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileRequest::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The option is the inverse of confirmOverwrite, so the default false turns Qt's overwrite
        // question off.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    }
    if (!request.fileName.isEmpty()) {
        const QFileInfo info(request.fileName);
        // A relative fileName keeps request.folder; an absolute one moves the dialog to its own
        // folder. Only the name part is preselected.
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<quint32> QtDialogs::pickColour(QWidget* parent, quint32 initial,
                                             std::array<quint32, 16>& customColours, bool fullOpen)
{
    Q_UNUSED(fullOpen) // Qt's dialog always shows its custom part
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, OleColor::toQColorOrBlack(customColours[size_t(i)] & 0xFFFFFFu));
    const QColor chosen = QColorDialog::getColor(OleColor::toQColorOrBlack(initial), parent);
    for (int i = 0; i < 16; ++i)
        customColours[size_t(i)] = OleColor::fromQColor(QColorDialog::customColor(i));
    if (!chosen.isValid())
        return std::nullopt;
    return OleColor::fromQColor(chosen);
}

QString Dialogs::chooseFile(QWidget* parent, bool save, FileRequest request)
{
    // A save request always becomes Save; an open request turns Save into Open and keeps OpenMany.
    // value(0) gives the first chosen file, or "" when none.
    if (save)
        request.mode = FileRequest::Save;
    else if (request.mode == FileRequest::Save)
        request.mode = FileRequest::Open;
    return pickFiles(parent, request).value(0);
}

QString Dialogs::withSuffix(QWidget* parent, const QString& chosen, const QString& suffix, const QString& title)
{
    // The test ignores case, so "A.PDF" with suffix ".pdf" comes back unchanged. The question is
    // asked only when the suffix was added and that longer name exists; DefaultButton2 makes No
    // the default.
    if (chosen.endsWith(suffix, Qt::CaseInsensitive))
        return chosen;
    const QString file = chosen + suffix;
    if (!QFileInfo::exists(file))
        return file;
    const int answer = message(parent, QStringLiteral("“%1”已经存在。\n要替换它吗?").arg(QDir::toNativeSeparators(file)),
                               MsgBox::YesNo | MsgBox::Exclamation | MsgBox::DefaultButton2, title);
    return answer == MsgBox::Yes ? file : QString();
}

std::optional<QColor> Dialogs::chooseColor(QWidget* parent, const QColor& initial)
{
    // Sixteen white slots, made on the first call and kept across calls for as long as the process
    // runs.
    static std::array<quint32, 16> custom = [] {
        std::array<quint32, 16> white{};
        white.fill(0xFFFFFFu);
        return white;
    }();
    const std::optional<quint32> chosen = pickColour(parent, OleColor::fromQColor(initial), custom, true);
    if (!chosen)
        return std::nullopt;
    return OleColor::toQColorOrBlack(*chosen);
}
