#pragma once
#include "prncustom.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

// The application's current printer: which printer jobs go to and the paper set-up it keeps
// from job to job, for as long as the program runs. The printer dialog switches it.
class AppPrinter {
public:
    static AppPrinter& instance();
    // Replaces the printer list (tests); nullptr returns to the installed printers. The current
    // printer, its paper set-up and the forms added are reset.
    static void setBackend(std::shared_ptr<PrinterBackend> backend);

    // The printer that writes PDF files; it asks for the file name at each job.
    static QString PdfPrinterName();

    PrinterBackend& backend() const { return *m_backend; }
    FormCatalog& forms() { return m_forms; }

    // Installed printers, in the system's order, the PDF printer last.
    QStringList printerNames() const;
    int printerCount() const;
    // The current printer's name; the default printer until another is chosen.
    QString deviceName() const;
    // False (and nothing changed) when no such printer is installed.
    bool setCurrentPrinter(const QString& name);

    // Paper, orientation and margins (always 0) of the next job.
    QPageLayout pageLayout() const { return m_layout; }
    void setPageLayout(const QPageLayout& layout) { m_layout = layout; }
    // The form that SelectCustomPaper last selected; invalid before.
    QPageSize selectedForm() const { return m_selectedForm; }
    void setSelectedForm(const QPageSize& size) { m_selectedForm = size; }

private:
    explicit AppPrinter(std::shared_ptr<PrinterBackend> backend);

    std::shared_ptr<PrinterBackend> m_backend;
    FormCatalog m_forms;
    QString m_current;
    QPageLayout m_layout;
    QPageSize m_selectedForm;
};

// The spooler options that state a job's page set-up: its orientation, one page a sheet, no
// scaling (name, value, name, value, ...).
QStringList SpoolerOptions(const QPageLayout& layout);
// Adds them to the options the printer sends with its next job.
void SetSpoolerOptions(QPrinter& printer, const QPageLayout& layout);

// CUPS printers as Qt reports them, and the PDF printer.
class QtPrinterBackend : public PrinterBackend {
public:
    QtPrinterBackend();
    ~QtPrinterBackend() override;

    QStringList printerNames() const override;
    QString defaultPrinter() const override;
    QList<QPageSize> pageSizes(const QString& printer) const override;
    bool takesCustomSize(const QString& printer, const QSizeF& millimetres) const override;
    std::unique_ptr<PrintJobOutput> begin(const QString& printer, const QPageLayout& layout, QWidget* parent,
                                          QString* error) override;
    QMarginsF printableMargins(const QString& printer, const QPageLayout& layout) const override;
    QPageSize defaultPageSize(const QString& printer) const override;

    // The PDF printer's file, when set, is used instead of asking (the benchmark).
    void setPdfFile(const QString& path) { m_pdfFile = path; }

private:
    std::unique_ptr<QPrinter> m_printer;
    QString m_pdfFile;
};
