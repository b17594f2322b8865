#include "ModPreviewPrint.h"

#include "AppPrinter.h"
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

double readOffset(const QString& key, int kind)
{
    const auto file = EnvelopeLayoutFile(kind);
    if (!file)
        return 0.0;
    return CellNumber(ModMain::get().Ini.ReadIni(QStringLiteral("papersetting"), key, *file)).value_or(0.0);
}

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
    s.PricePitch = pitch && std::fabs(*pitch) < 1e6 ? static_cast<int>(std::nearbyint(*pitch)) : DefaultPricePitch;
    s.Layout = FieldLayout::load(m.CurrentKind);
    return s;
}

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

    QString formName = CustomFormName();
    SelectCustomPaper(formName, printer, parent);
    QString found;
    const int formNumber = printer.deviceName().isEmpty() ? 0 : FindFormBySize(printer, CustomFormSize(), found);

    const PageSetup setup = computePageSetup(m.CurrentKind, m.PaperOrientation, m.IsNT);
    if (setup.paper != PaperChoice::Unchanged) {
        QPageLayout layout = printer.pageLayout();
        QPageSize size;
        switch (setup.paper) {
        case PaperChoice::A4:
            size = QPageSize(QPageSize::A4);
            break;
        case PaperChoice::CustomForm:
            size = printer.forms().pageSizeAt(printer.deviceName(), formNumber);
            if (!size.isValid())
                size = printer.selectedForm();
            break;
        case PaperChoice::UserSize:
            size = userSize();
            break;
        case PaperChoice::Unchanged:
            break;
        }
        if (size.isValid())
            layout.setPageSize(size);
        else
            qWarning() << "no envelope paper on printer" << printer.deviceName() << "- the paper is left as it was";
        layout.setOrientation(setup.orientation);
        layout.setMargins(QMarginsF(0, 0, 0, 0));
        printer.setPageLayout(layout);
        ctx.topOffset += setup.dTop;
        ctx.leftOffset += setup.dLeft;
    }
    ctx.rightEdge = setup.rightEdge.value_or(0.0);

    if (printer.printerCount() == 0) {
        Dialogs::instance().message(parent, QStringLiteral("没有正确安装打印机"), MsgBox::Exclamation,
                                    QStringLiteral("提示"));
        return false;
    }
    const int count = std::min(m.PrintCount, static_cast<int>(m.PrintJob.size()));
    if (count < 1)
        return false;

    QString error;
    auto job = printer.backend().begin(printer.deviceName(), printer.pageLayout(), parent, &error);
    if (!job) {
        if (!error.isEmpty())
            Dialogs::instance().message(parent, error, MsgBox::Exclamation, QStringLiteral("提示"));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !job->newPage()) {
            job->end();
            Dialogs::instance().message(parent, QStringLiteral("打印中断,信封没有全部打印。"), MsgBox::Exclamation,
                                        QStringLiteral("提示"));
            return false;
        }
        renderEnvelope(ctx, m.PrintJob.at(i), *job);
    }
    if (!job->end()) {
        Dialogs::instance().message(parent, QStringLiteral("打印失败,信封没有送到打印机。"), MsgBox::Exclamation,
                                    QStringLiteral("提示"));
        return false;
    }
    return true;
}
