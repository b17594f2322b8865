#include "AppPrinter.h"

#include "platform/Dialogs.h"

#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
std::unique_ptr<AppPrinter>& current()
{
    static std::unique_ptr<AppPrinter> p;
    return p;
}

// Whether the spooler took the job just sent on this thread. The CUPS engine of Qt drops the
// answer of its submission, so a queue that rejects jobs would look like a printed job; the
// answer is read from the spooler library itself when it is there.
bool spoolerTookJob()
{
    using LastError = int (*)();
    static const auto lastError =
        reinterpret_cast<LastError>(QLibrary::resolve(QStringLiteral("cups"), 2, "cupsLastError"));
    // IPP status codes from 0x0400 on are client and server errors.
    return !lastError || lastError() < 0x0400;
}

QPageLayout defaultLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}
} // namespace

AppPrinter::AppPrinter(std::shared_ptr<PrinterBackend> backend)
    : m_backend(std::move(backend)), m_forms(m_backend.get()), m_layout(defaultLayout())
{
}

AppPrinter& AppPrinter::instance()
{
    if (!current())
        current().reset(new AppPrinter(std::make_shared<QtPrinterBackend>()));
    return *current();
}

void AppPrinter::setBackend(std::shared_ptr<PrinterBackend> backend)
{
    if (!backend)
        backend = std::make_shared<QtPrinterBackend>();
    current().reset(new AppPrinter(std::move(backend)));
}

QString AppPrinter::PdfPrinterName()
{
    return QStringLiteral("打印到PDF");
}

QStringList AppPrinter::printerNames() const
{
    return m_backend->printerNames();
}

int AppPrinter::printerCount() const
{
    return static_cast<int>(printerNames().size());
}

QString AppPrinter::deviceName() const
{
    const QStringList names = printerNames();
    if (!m_current.isEmpty() && names.contains(m_current))
        return m_current;
    const QString def = m_backend->defaultPrinter();
    if (!def.isEmpty() && names.contains(def))
        return def;
    return names.value(0);
}

bool AppPrinter::setCurrentPrinter(const QString& name)
{
    if (!printerNames().contains(name))
        return false;
    m_current = name;
    return true;
}

namespace {
class QtJob : public PrintJobOutput {
public:
    QtJob(QPrinter* printer)
        : m_target(&m_painter, printer), m_printer(printer)
    {
    }
    bool start()
    {
        if (!m_painter.begin(m_printer))
            return false;
        m_painter.setPen(Qt::black);
        m_target.setPainter(&m_painter, m_printer);
        return true;
    }
    void setFont(const QString& name, double pointSize, bool bold, bool italic) override
    {
        m_target.setFont(name, pointSize, bold, italic);
    }
    double textWidth(const QString& s) override { return m_target.textWidth(s); }
    double lineHeight() override { return m_target.lineHeight(); }
    void drawText(double x, double yTop, const QString& s) override { m_target.drawText(x, yTop, s); }
    void setTextColor(const QColor& colour) override { m_target.setTextColor(colour); }
    bool newPage() override
    {
        if (!m_printer->newPage())
            return false;
        // A new page starts with the painter's defaults.
        m_target.setPainter(&m_painter, m_printer);
        return true;
    }
    bool end() override
    {
        const bool spooled = m_printer->outputFormat() == QPrinter::NativeFormat;
        if (!m_painter.end() || m_printer->printerState() == QPrinter::Error)
            return false;
        return !spooled || spoolerTookJob();
    }

private:
    QPainter m_painter;
    PainterTarget m_target;
    QPrinter* m_printer;
};
} // namespace

QtPrinterBackend::QtPrinterBackend() = default;
QtPrinterBackend::~QtPrinterBackend() = default;

QStringList QtPrinterBackend::printerNames() const
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.removeAll(AppPrinter::PdfPrinterName());
    names << AppPrinter::PdfPrinterName();
    return names;
}

QString QtPrinterBackend::defaultPrinter() const
{
    const QString def = QPrinterInfo::defaultPrinterName();
    return def.isEmpty() ? printerNames().value(0) : def;
}

QList<QPageSize> QtPrinterBackend::pageSizes(const QString& printer) const
{
    if (printer == AppPrinter::PdfPrinterName())
        return {QPageSize(QPageSize::A4)};
    return QPrinterInfo::printerInfo(printer).supportedPageSizes();
}

bool QtPrinterBackend::takesCustomSize(const QString& printer, const QSizeF& mm) const
{
    if (printer == AppPrinter::PdfPrinterName())
        return true;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull() || !info.supportsCustomPageSizes())
        return false;
    const QSizeF lo = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF hi = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    const auto within = [](double v, double a, double b) { return (a <= 0 || v >= a - 0.5) && (b <= 0 || v <= b + 0.5); };
    return within(mm.width(), lo.width(), hi.width()) && within(mm.height(), lo.height(), hi.height());
}

std::unique_ptr<PrintJobOutput> QtPrinterBackend::begin(const QString& printer, const QPageLayout& layout,
                                                        QWidget* parent, QString* error)
{
    if (error)
        error->clear();
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& p = *m_printer;
    if (printer == AppPrinter::PdfPrinterName()) {
        QString file = m_pdfFile;
        if (file.isEmpty()) {
            file = Dialogs::instance().saveFile(parent, AppPrinter::PdfPrinterName(),
                                                QDir::home().filePath(QStringLiteral("信封.pdf")),
                                                QStringLiteral("PDF 文件 (*.pdf)|*.pdf"));
            if (file.isEmpty())
                return nullptr;
            if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                file += QLatin1String(".pdf");
        }
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
    } else {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setOutputFileName(QString());
        p.setPrinterName(printer);
    }
    p.setDocName(QStringLiteral("envprint"));
    p.setFullPage(true);
    if (!p.setPageLayout(layout)) {
        // A printer whose printable area has margins refuses a whole layout without margins;
        // paper and orientation are then set on their own.
        const bool sized = p.setPageSize(layout.pageSize());
        const bool turned = p.setPageOrientation(layout.orientation());
        if (!sized || !turned)
            qWarning() << "printer" << printer << "refused the page set-up" << layout.pageSize().key()
                       << layout.orientation();
    }
    // The origin is the paper's corner whatever margins the printer keeps.
    p.setFullPage(true);
    auto job = std::make_unique<QtJob>(&p);
    if (!job->start()) {
        if (error) {
            *error = p.outputFormat() == QPrinter::PdfFormat
                         ? QStringLiteral("无法写入文件“%1”,请换一个文件名或文件夹。").arg(QDir::toNativeSeparators(p.outputFileName()))
                         : QStringLiteral("无法开始打印,请检查打印机“%1”。").arg(printer);
        }
        return nullptr;
    }
    return job;
}
