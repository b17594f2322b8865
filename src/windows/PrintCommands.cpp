/*
 * Fills ModMain's print job from the main list's AddressListModel and runs print-then-log through
 * a replaceable PrintSteps object. When none is set, steps() creates the default, which forwards
 * to ModPreviewPrint and ModPrinted. SelectedRows and AllRows read item texts cut to a fixed
 * width. collect runs one of them; on an exception it zeroes PrintCount and reports, and otherwise
 * it passes the rows to FillPrintJob. The file also builds the unexpected-error box. ReportError
 * sends each failure either to a plain message for a known cause or to that box.
 */
#include "PrintCommands.h"

#include "AddressListModel.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "printing/ModPreviewPrint.h"
#include "printing/ModPrinted.h"
#include "shell/AppVersion.h"
#include "shell/ErrorText.h"

#include "BuildInfo.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <set>

namespace {
class EngineSteps : public PrintSteps {
public:
    bool PrintEnvelopes(QWidget* parent) override { return ModPreviewPrint::PrintEnvelopes(parent); }
    bool SavePrinted(QWidget* parent) override { return ModPrinted::SavePrinted(parent); }
};

std::shared_ptr<PrintSteps>& current()
{
    // One shared instance for the whole program. setSteps replaces it, and an empty pointer makes
    // the next steps() call rebuild the default.
    static std::shared_ptr<PrintSteps> s;
    return s;
}

const AddressListModel& listModel(const QTableView& list)
{
    // A list without a model, or with a model of another class, fails the cast and raises runtime
    // error 91.
    const auto* model = qobject_cast<const AddressListModel*>(list.model());
    if (!model)
        throw RuntimeError(91, errorSource(QString::fromLatin1(PrintCommands::ModuleName)),
                           QStringLiteral("地址列表没有数据"));
    return *model;
}

// Pads with empty strings or truncates to exactly count texts. For example, 6 texts with count 8
// gain two empty strings; 9 texts keep their first 8.
QStringList firstColumns(QStringList texts, int count)
{
    while (texts.size() < count)
        texts << QString();
    return texts.mid(0, count);
}

// Collects rows through make; a failure is reported and leaves nothing to print.
template <typename Make>
void collect(const QTableView& list, QWidget* parent, Make make)
{
    ModMain& mm = ModMain::get();
    PrintRows rows;
    try {
        // make can throw, for instance from listModel, before any row is collected; the job is
        // then left as it was.
        rows = make(list);
    } catch (const std::exception& e) {
        mm.PrintCount = 0;
        PrintCommands::ReportError(parent, QString::fromLatin1(PrintCommands::ModuleName),
                                   QString::fromUtf8(PrintCommands::CollectLabel), e);
        return;
    }
    mm.FillPrintJob(std::move(rows));
}

void printAndLog(QWidget* parent)
{
    PrintSteps& s = PrintCommands::steps();
    // Only a job that reached the printer goes into the history.
    if (s.PrintEnvelopes(parent))
        s.SavePrinted(parent);
}
} // namespace

PrintSteps& PrintCommands::steps()
{
    // Created on first use, so tests may call setSteps before any print command runs.
    if (!current())
        current() = std::make_shared<EngineSteps>();
    return *current();
}

void PrintCommands::setSteps(std::shared_ptr<PrintSteps> s)
{
    current() = std::move(s);
}

PrintRows PrintCommands::SelectedRows(const QTableView& list)
{
    const AddressListModel& model = listModel(list);
    PrintRows out;
    const QItemSelectionModel* selection = list.selectionModel();
    // A view without a selection model yields an empty set of rows, not an error.
    if (!selection)
        return out;
    // A row counts once however many of its cells are selected; list order.
    std::set<int> rows;
    // Each selection range adds rows top to bottom; the std::set removes duplicates and iterates
    // them in ascending list order.
    for (const QItemSelectionRange& range : selection->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.insert(r);
    for (int r : rows)
        if (r >= 0 && r < model.rowCount())
            out << firstColumns(model.itemTexts(r), 8);
    return out;
}

PrintRows PrintCommands::AllRows(const QTableView& list)
{
    const AddressListModel& model = listModel(list);
    PrintRows out;
    const int n = model.rowCount();
    out.reserve(n);
    for (int r = 0; r < n; ++r)
        out << firstColumns(model.itemTexts(r), 7);
    return out;
}

void PrintCommands::CollectSelected(const QTableView& list, QWidget* parent)
{
    collect(list, parent, &SelectedRows);
}

void PrintCommands::CollectAll(const QTableView& list, QWidget* parent)
{
    collect(list, parent, &AllRows);
}

void PrintCommands::PrintSelected(const QTableView& list, QWidget* parent)
{
    CollectSelected(list, parent);
    printAndLog(parent);
}

void PrintCommands::PrintAll(const QTableView& list, QWidget* parent)
{
    // Any answer but OK, including closing the box, ends the command before anything is collected.
    const int answer = Dialogs::instance().message(parent, QStringLiteral("是否打印全部记录?"),
                                                   MsgBox::OKCancel | MsgBox::Exclamation, QStringLiteral("提示"));
    if (answer != MsgBox::OK)
        return;
    CollectAll(list, parent);
    printAndLog(parent);
}

QString PrintCommands::SupportTelephone()
{
    // Trimming turns a value made only of spaces into an empty string, and an empty value drops
    // the telephone line from the error box.
    return QString::fromUtf8(BuildInfo::ContactTel).trimmed();
}

QString PrintCommands::UnexpectedErrorText(const QString& module, const QString& label, const QString& description,
                                           const QString& telephone)
{
    QStringList lines;
    // Lines in order: the error, a blank line, the module, the procedure label and another blank
    // line. The telephone line comes next when present, then two lines of help text.
    lines << QStringLiteral("错误：") + description << QString() << QStringLiteral("模块：") + module
          << QStringLiteral("程序：") + label << QString();
    if (!telephone.isEmpty())
        lines << QStringLiteral("此软件技术支持电话:") + telephone + QStringLiteral(",");
    lines << QStringLiteral("在要求帮助时,请提供在使用软件过程") << QStringLiteral("中弹出这个「对话框」时所显示的内容。");
    return lines.join(QLatin1Char('\n'));
}

QString PrintCommands::UnexpectedErrorTitle(const QString& version)
{
    return QStringLiteral("意想不到的错误!版本:") + version;
}

void PrintCommands::ReportError(QWidget* parent, const QString& module, const QString& label, const std::exception& e)
{
    try {
        // explain returns an empty string when it knows no plain cause for the exception.
        const QString known = ErrorText::explain(e, module + QStringLiteral(" ") + label);
        if (!known.isEmpty()) {
            // A procedure's name (FrmCode's labels) is no word for the user.
            const bool named = std::none_of(label.begin(), label.end(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
            Dialogs::instance().message(parent, (named ? label : QStringLiteral("操作")) + QStringLiteral("没有成功。\n\n") + known,
                                        MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
            return;
        }
        // A RuntimeError supplies its own number and description; any other exception gives 0 and
        // its what() text.
        const auto* rt = dynamic_cast<const RuntimeError*>(&e);
        ReportUnexpectedError(parent, module, label, rt ? rt->number() : 0,
                              rt ? rt->description() : QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
}

void PrintCommands::ReportUnexpectedError(QWidget* parent, const QString& module, const QString& label, long,
                                          const QString& description)
{
    try {
        Dialogs::instance().message(parent, UnexpectedErrorText(module, label, description, SupportTelephone()),
                                    MsgBox::OKOnly | MsgBox::Critical, UnexpectedErrorTitle(AppVersion::text()));
    } catch (...) {
        // The reporter itself never fails its caller.
    }
}
