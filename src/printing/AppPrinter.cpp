#include "AppPrinter.h"

#include "platform/Dialogs.h"

#include "PdfTextLayer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <filesystem>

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
    if (name != deviceName())
        m_selectedForm = QPageSize();
    m_current = name;
    return true;
}

namespace {
// The job's page set-up as spooler options; the printer's own defaults (another orientation,
// several pages a sheet, scaling to fit) would otherwise apply.
constexpr auto SpoolerOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

class QtJob : public PrintJobOutput {
public:
    // pdfFile: the PDF's name when the job writes one (into printer's output file first).
    // turned: the page is drawn landscape onto a portrait sheet, its top at the sheet's left edge.
    // what: what the job holds, for its error text.
    QtJob(QPrinter* printer, const QString& pdfFile, bool turned, const QString& what)
        : m_target(&m_painter, printer), m_printer(printer), m_pdfFile(pdfFile), m_what(what)
    {
        if (turned) {
            m_turn.translate(0, printer->paperRect(QPrinter::DevicePixel).height());
            m_turn.rotate(-90);
        }
    }
    ~QtJob() override
    {
        if (m_painter.isActive())
            m_painter.end();
        if (!m_pdfFile.isEmpty())
            QFile::remove(m_printer->outputFileName());
    }
    bool start()
    {
        if (!m_painter.begin(m_printer))
            return false;
        m_painter.setPen(Qt::black);
        m_painter.setTransform(m_turn);
        m_target.setPainter(&m_painter, m_printer);
        return true;
    }
    void setFont(const QString& name, double pointSize, bool bold, bool italic) override
    {
        m_target.setFont(name, pointSize, bold, italic);
    }
    double textWidth(const QString& s) override { return m_target.textWidth(s); }
    double lineHeight() override { return m_target.lineHeight(); }
    double printWidth(const QString& s) override { return m_target.printWidth(s); }
    void drawText(double x, double yTop, const QString& s) override
    {
        if (!m_pdfFile.isEmpty())
            m_drawn.add(m_target.font(), s);
        m_target.drawText(x, yTop, s);
    }
    void setTextColor(const QColor& colour) override { m_target.setTextColor(colour); }
    void drawRect(double x1, double y1, double x2, double y2) override { m_target.drawRect(x1, y1, x2, y2); }
    void drawPicture(double x, double y, double w, double h, const QImage& picture) override
    {
        m_target.drawPicture(x, y, w, h, picture);
    }
    void abort() override
    {
        // A PDF's temporary file goes with this object. The spooler engine cannot drop a job
        // in progress: the job reaches the queue held, so nothing of it is printed.
        if (!m_painter.isActive())
            return;
        if (!m_printer->abort() && m_printer->outputFormat() == QPrinter::NativeFormat) {
            QStringList options = m_printer->printEngine()->property(SpoolerOptionsProperty).toStringList();
            options << QStringLiteral("job-hold-until") << QStringLiteral("indefinite");
            m_printer->printEngine()->setProperty(SpoolerOptionsProperty, options);
        }
        m_painter.end();
    }
    bool newPage() override
    {
        if (!m_printer->newPage())
            return false;
        // A new page starts with the painter's defaults.
        m_painter.setTransform(m_turn);
        m_target.setPainter(&m_painter, m_printer);
        return true;
    }
    bool end() override
    {
        const bool spooled = m_printer->outputFormat() == QPrinter::NativeFormat;
        if (!m_painter.end() || m_printer->printerState() == QPrinter::Error)
            return fail();
        if (spooled)
            return spoolerTookJob() || fail();
        return finishPdf();
    }
    QString errorText() const override { return m_error; }

private:
    bool fail()
    {
        if (!m_pdfFile.isEmpty())
            m_error = QStringLiteral("PDF 文件“%1”没有写完整(磁盘可能已满),%2没有打印。")
                          .arg(QDir::toNativeSeparators(m_pdfFile), m_what);
        return false;
    }
    // The PDF was written under a temporary name: its text layer is mended, the whole file
    // checked, and only then does it take the chosen name.
    bool finishPdf()
    {
        const QString temp = m_printer->outputFileName();
        if (!PdfFile::isWhole(temp) || !PdfFile::mendTextMaps(temp, m_drawn) || !PdfFile::isWhole(temp))
            return fail();
        const QFileInfo target(m_pdfFile);
        QFile::setPermissions(temp, target.exists() ? target.permissions()
                                                    : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        std::error_code ec;
        std::filesystem::rename(temp.toStdU16String(), m_pdfFile.toStdU16String(), ec);
        if (ec) {
            m_error = QStringLiteral("无法写入文件“%1”,请换一个文件名或文件夹。").arg(QDir::toNativeSeparators(m_pdfFile));
            return false;
        }
        m_pdfFile.clear();
        return true;
    }

    QPainter m_painter;
    QTransform m_turn;
    PainterTarget m_target;
    QPrinter* m_printer;
    QString m_pdfFile;
    QString m_what;
    PdfTextRecord m_drawn;
    QString m_error;
};

// The PDF's name, with ".pdf" added to a typed name and a file of that name asked about;
// "" when the user cancels.
QString askPdfFile(QWidget* parent, const QString& jobTitle)
{
    QString initial = QDir::home().filePath(jobTitle + QStringLiteral(".pdf"));
    for (;;) {
        const QString file = Dialogs::instance().saveFile(parent, AppPrinter::PdfPrinterName(), initial,
                                                          QStringLiteral("PDF 文件 (*.pdf)|*.pdf"));
        if (file.isEmpty())
            return file;
        // The dialog asked about the name as typed; the file written may be another one.
        const QString named =
            Dialogs::instance().withSuffix(parent, file, QStringLiteral(".pdf"), AppPrinter::PdfPrinterName());
        if (!named.isEmpty())
            return named;
        initial = file + QStringLiteral(".pdf");
    }
}
} // namespace

QStringList SpoolerOptions(const QPageLayout& layout)
{
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    return {QStringLiteral("orientation-requested"), landscape ? QStringLiteral("4") : QStringLiteral("3"),
            QStringLiteral("number-up"), QStringLiteral("1"),
            QStringLiteral("fit-to-page"), QStringLiteral("false"),
            QStringLiteral("print-scaling"), QStringLiteral("none")};
}

void SetSpoolerOptions(QPrinter& printer, const QPageLayout& layout)
{
    QStringList options = printer.printEngine()->property(SpoolerOptionsProperty).toStringList();
    const QStringList ours = SpoolerOptions(layout);
    for (qsizetype i = 0; i + 1 < ours.size(); i += 2) {
        qsizetype at = -1;
        for (qsizetype k = 0; k + 1 < options.size(); k += 2) {
            if (options[k] == ours[i])
                at = k;
        }
        if (at >= 0)
            options[at + 1] = ours[i + 1];
        else
            options << ours[i] << ours[i + 1];
    }
    printer.printEngine()->setProperty(SpoolerOptionsProperty, options);
}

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

QMarginsF QtPrinterBackend::printableMargins(const QString& printer, const QPageLayout& layout) const
{
    if (printer == AppPrinter::PdfPrinterName())
        return {};
    QPrinter p(QPrinter::HighResolution);
    p.setPrinterName(printer);
    if (!p.isValid())
        return {};
    p.setPageSize(layout.pageSize());
    p.setPageOrientation(layout.orientation());
    QPageLayout l = p.pageLayout();
    l.setUnits(QPageLayout::Millimeter);
    return l.minimumMargins();
}

QPageSize QtPrinterBackend::defaultPageSize(const QString& printer) const
{
    if (printer == AppPrinter::PdfPrinterName())
        return QPageSize(QPageSize::A4);
    return QPrinterInfo::printerInfo(printer).defaultPageSize();
}

std::unique_ptr<PrintJobOutput> QtPrinterBackend::begin(const QString& printer, const QPageLayout& layout,
                                                        QWidget* parent, QString* error)
{
    if (error)
        error->clear();
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& p = *m_printer;
    QString pdfFile;
    if (printer == AppPrinter::PdfPrinterName()) {
        pdfFile = m_pdfFile.isEmpty() ? askPdfFile(parent, jobTitle()) : m_pdfFile;
        if (pdfFile.isEmpty())
            return nullptr;
        // Written under a temporary name beside it, so a failed job leaves any file of that
        // name as it was.
        QTemporaryFile temp(QFileInfo(pdfFile).absoluteDir().filePath(QStringLiteral(".envprint-XXXXXX.pdf")));
        temp.setAutoRemove(false);
        if (!temp.open()) {
            if (error)
                *error = QStringLiteral("无法写入文件“%1”,请换一个文件名或文件夹。").arg(QDir::toNativeSeparators(pdfFile));
            return nullptr;
        }
        temp.close();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(temp.fileName());
    } else {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setOutputFileName(QString());
        p.setPrinterName(printer);
    }
    p.setDocName(QStringLiteral("envprint"));
    p.setFullPage(true);
    // A landscape page goes to the spooler turned onto the portrait sheet: Qt marks a landscape
    // job with a "landscape" option that CUPS reads as false, the filter then ignores the
    // orientation asked for and turns the page the other way round.
    const bool turned = pdfFile.isEmpty() && layout.orientation() == QPageLayout::Landscape;
    QPageLayout sheet(layout);
    if (turned)
        sheet.setOrientation(QPageLayout::Portrait);
    if (!p.setPageLayout(sheet)) {
        // A printer whose printable area has margins refuses a whole layout without margins;
        // paper and orientation are then set on their own.
        const bool sized = p.setPageSize(sheet.pageSize());
        const bool oriented = p.setPageOrientation(sheet.orientation());
        if (!sized || !oriented)
            qWarning() << "printer" << printer << "refused the page set-up" << sheet.pageSize().key()
                       << sheet.orientation();
    }
    // The origin is the paper's corner whatever margins the printer keeps.
    p.setFullPage(true);
    if (p.outputFormat() == QPrinter::NativeFormat)
        SetSpoolerOptions(p, p.pageLayout());
    const QString what = jobTitle() == QStringLiteral("信封") ? jobTitle() : QStringLiteral("表格");
    auto job = std::make_unique<QtJob>(&p, pdfFile, turned, what);
    if (!job->start()) {
        if (error) {
            *error = !pdfFile.isEmpty()
                         ? QStringLiteral("无法写入文件“%1”,请换一个文件名或文件夹。").arg(QDir::toNativeSeparators(pdfFile))
                         : QStringLiteral("无法开始打印,请检查打印机“%1”。").arg(printer);
        }
        return nullptr;
    }
    return job;
}
