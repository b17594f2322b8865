/*
 * Prints the envelopes of the current job, one a page, from the settings of ModMain's CurrentKind.
 * LoadPrintSettings gathers the sender row, the kind's paper offsets, the price pitch and the
 * layout, and MakeRenderContext turns them into the context renderEnvelope draws with.
 * PrintEnvelopes first refuses a layout or a stored offset that no paper can hold. It then lets
 * computePageSetup choose paper and orientation, adds that setup's offset deltas and right edge to
 * the context, and only then starts the backend job. Every refusal or failure shows a message box
 * and returns false.
 */
#include "ModPreviewPrint.h"

#include "AppPrinter.h"
#include "LayoutLimits.h"
#include "PageSetup.h"
#include "PrintField.h"
#include "prncustom.h"

#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"
#include "shell/clsINI.h"
#include "shell/modFunction.h"

#include "platform/Dialogs.h"

#include <QDebug>

#include <cmath>

namespace {
// Six empty strings when the database is closed or the sender row cannot be read. A failed read is
// only logged, so printing goes on without a sender. The sixth slot is always empty.
std::array<QString, 6> readSender()
{
    std::array<QString, 6> s;
    const auto& db = ModMain::get().DbConn;
    if (!db || !db->isOpen())
        return s;
    try {
        const SenderDetails d = SenderStore(db).load();
        s = {d.addr, d.unit, d.name, d.postcode, d.tel, QString()};
    } catch (const std::exception& e) {
        qWarning() << "sender row not read:" << e.what();
    } catch (...) {
        qWarning() << "sender row not read";
    }
    return s;
}

// Empty when the kind has no layout file, which the checks below take as no offset.
QString readOffsetText(const QString& key, int kind)
{
    const auto file = EnvelopeLayoutFile(kind);
    return file ? ModMain::get().Ini.ReadIni(QStringLiteral("papersetting"), key, *file) : QString();
}

double readOffset(const QString& key, int kind)
{
    // A value that is no number reads as 0 here; offsetProblem is what keeps such a value from
    // reaching a print.
    return CellNumber(readOffsetText(key, kind)).value_or(0.0);
}

// The first stored paper offset of kind that is no number or longer than a paper; "" when none.
QString offsetProblem(int kind)
{
    // Left is checked before top, so when both are bad the left one is reported.
    for (const bool top : {false, true}) {
        const QString p = LayoutLimits::PaperOffsetProblem(
            top, readOffsetText(top ? QStringLiteral("top") : QStringLiteral("left"), kind));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

// The printer's own paper nearest in size to the envelope form; A4 when it lists none.
QPageSize nearestPaper(AppPrinter& printer)
{
    const QSizeF want = CustomFormPageSize().size(QPageSize::Millimeter);
    QPageSize best(QPageSize::A4);
    // -1 means no form has been seen yet, so the first listed form always becomes the candidate;
    // with no forms, A4 stays.
    double bestOff = -1;
    for (const PaperForm& f : printer.forms().forms(printer.deviceName())) {
        QSizeF have = f.pageSize.size(QPageSize::Millimeter);
        // A form listed wider than tall is turned upright before it is compared.
        if (have.width() > have.height())
            have.transpose();
        // The distance is the sum of the side differences in millimetres: 210 x 297 against 229 x
        // 324 scores 19 + 27 = 46. Strict less-than keeps the earliest of equally near forms.
        const double off = std::abs(have.width() - want.width()) + std::abs(have.height() - want.height());
        if (bestOff < 0 || off < bestOff) {
            bestOff = off;
            best = f.pageSize;
        }
    }
    return best;
}

// Twips are twentieths of a point, so this is 649.2 x 918.55 points; ExactMatch keeps this size
// rather than a standard one near it.
QPageSize userSize()
{
    // 12984 x 18371 twips.
    return QPageSize(QSizeF(12984 / 20.0, 18371 / 20.0), QPageSize::Point, QString(), QPageSize::ExactMatch);
}
} // namespace

PrintSettings ModPreviewPrint::LoadPrintSettings()
{
    ModMain& m = ModMain::get();
    PrintSettings s;
    s.Sender = readSender();
    s.TopOffset = readOffset(QStringLiteral("top"), m.CurrentKind);
    s.LeftOffset = readOffset(QStringLiteral("left"), m.CurrentKind);
    const auto pitch = CellNumber(m.Ini.ReadIni(QStringLiteral("font"), QStringLiteral("txtpricespace"), OptionIniPath()));
    // The pitch is rounded to whole millimetres (6.4 gives 6, 7.6 gives 8). A missing value, text
    // that is no number, or a value of a million or more either way falls back to
    // DefaultPricePitch, which also keeps the int conversion in range.
    s.PricePitch = pitch && std::fabs(*pitch) < 1e6 ? static_cast<int>(std::nearbyint(*pitch)) : DefaultPricePitch;
    s.Layout = FieldLayout::load(m.CurrentKind);
    return s;
}

// Kind and EMS extras are read from ModMain at the call, not from settings; rightEdge is left for
// PrintEnvelopes to set.
RenderContext ModPreviewPrint::MakeRenderContext(const PrintSettings& settings)
{
    const ModMain& m = ModMain::get();
    RenderContext ctx;
    ctx.kind = m.CurrentKind;
    ctx.layout = settings.Layout;
    ctx.sender = settings.Sender;
    ctx.emsExtra = m.EmsExtra;
    ctx.pricePitch = settings.PricePitch;
    ctx.leftOffset = settings.LeftOffset;
    ctx.topOffset = settings.TopOffset;
    return ctx;
}

bool ModPreviewPrint::PrintEnvelopes(QWidget* parent)
{
    ModMain& m = ModMain::get();
    AppPrinter& printer = AppPrinter::instance();
    const PrintSettings settings = LoadPrintSettings();
    RenderContext ctx = MakeRenderContext(settings);
    // A field placed where no envelope reaches would print blank envelopes and call them printed.
    if (const QString bad = LayoutLimits::LayoutProblem(ctx.layout, m.CurrentKind, false); !bad.isEmpty()) {
        Dialogs::instance().message(parent, QStringLiteral("信封没有打印：%1\n请在“设置”中改正信封的版式后再打印。").arg(bad),
                                    MsgBox::Exclamation, QStringLiteral("提示"));
        return false;
    }
    // An offset that moves the envelope off the paper would print blank pages and log them.
    if (const QString bad = offsetProblem(m.CurrentKind); !bad.isEmpty()) {
        Dialogs::instance().message(parent,
                                    QStringLiteral("信封没有打印：%1\n请在“打印机选择”中改正页边距后再打印。").arg(bad),
                                    MsgBox::Exclamation, QStringLiteral("提示"));
        return false;
    }

    QString formName = CustomFormName();
    SelectCustomPaper(formName, printer, parent);
    QString found;
    const int formNumber = printer.deviceName().isEmpty() ? 0 : FindFormBySize(printer, CustomFormSize(), found);

    const PageSetup setup = computePageSetup(m.CurrentKind, m.PaperOrientation, m.IsNT);
    QString paperWarning;
    // Unchanged (an orientation setting other than 1 or 2, or a kind outside 0..5) leaves the
    // printer's page layout and the stored offsets as they are.
    if (setup.paper != PaperChoice::Unchanged) {
        QPageLayout layout = printer.pageLayout();
        QPageSize size;
        switch (setup.paper) {
        case PaperChoice::A4:
            size = QPageSize(QPageSize::A4);
            break;
        case PaperChoice::CustomForm:
            // The custom form is tried in turn: first the form found by size, then the printer's
            // selected form, then the nearest listed paper with a warning shown later.
            size = printer.forms().pageSizeAt(printer.deviceName(), formNumber);
            if (!size.isValid())
                size = printer.selectedForm();
            if (!size.isValid()) {
                size = nearestPaper(printer);
                paperWarning =
                    QStringLiteral("打印机“%1”不能使用信封的纸张(229.1×324.1毫米),也没有与它相近的纸张。\n"
                                   "信封将打印在“%2”纸上,部分内容可能打印不到纸上。")
                        .arg(printer.deviceName(), size.name());
            }
            break;
        case PaperChoice::UserSize:
            size = userSize();
            break;
        case PaperChoice::Unchanged:
            break;
        }
        if (size.isValid())
            layout.setPageSize(size);
        layout.setOrientation(setup.orientation);
        // Zero margins, so the stored offsets and the setup's deltas are the only shift given to
        // the fields.
        layout.setMargins(QMarginsF(0, 0, 0, 0));
        printer.setPageLayout(layout);
        // For example, an EMS envelope in landscape gets 87 mm added to its top, so a stored top
        // of 5 prints at 92.
        ctx.topOffset += setup.dTop;
        ctx.leftOffset += setup.dLeft;
    }
    ctx.rightEdge = setup.rightEdge.value_or(0.0);

    if (printer.printerCount() == 0) {
        Dialogs::instance().message(parent, QStringLiteral("没有正确安装打印机"), MsgBox::Exclamation,
                                    QStringLiteral("提示"));
        return false;
    }
    // A PrintCount beyond the rows is cut to the number of rows; with no row nothing is printed
    // and no message is shown.
    const int count = std::min(m.PrintCount, static_cast<int>(m.PrintJob.size()));
    if (count < 1)
        return false;

    if (!paperWarning.isEmpty())
        Dialogs::instance().message(parent, paperWarning, MsgBox::Exclamation, QStringLiteral("提示"));

    QString error;
    // A job that does not start returns false; it is silent when the backend gives no error text.
    auto job = printer.backend().begin(printer.deviceName(), printer.pageLayout(), parent, &error);
    if (!job) {
        if (!error.isEmpty())
            Dialogs::instance().message(parent, error, MsgBox::Exclamation, QStringLiteral("提示"));
        return false;
    }
    const QList<FieldCells> cells = ReadFieldCells(ctx.layout);
    for (int i = 0; i < count; ++i) {
        // The first envelope goes on the job's first page and each later one needs a new page. A
        // refused page ends the job and tells the user that not all envelopes were printed.
        if (i > 0 && !job->newPage()) {
            job->end();
            Dialogs::instance().message(parent, QStringLiteral("打印中断,信封没有全部打印。"), MsgBox::Exclamation,
                                        QStringLiteral("提示"));
            return false;
        }
        renderEnvelope(ctx, m.PrintJob.at(i), *job, cells);
    }
    if (!job->end()) {
        const QString why = job->errorText();
        Dialogs::instance().message(parent, why.isEmpty() ? QStringLiteral("打印失败,信封没有送到打印机。") : why,
                                    MsgBox::Exclamation, QStringLiteral("提示"));
        return false;
    }
    return true;
}
