#pragma once
#include "PrintTarget.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class AppPrinter;

// A print job in progress: draw on it, then newPage() between pages and end() once.
class PrintJobOutput : public PrintTarget {
public:
    // Finishes the document; false when it could not be written or sent.
    virtual bool end() = 0;
    // Why end() failed, to show the user; "" for the caller's own message.
    virtual QString errorText() const { return {}; }
    // Drops the document instead of end(): nothing of it reaches the printer or the file.
    virtual void abort() {}
};

// The installed printers, what paper each takes, and where jobs go. The real one asks CUPS
// and adds the PDF printer; tests use their own.
class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;
    // In the system's order.
    virtual QStringList printerNames() const = 0;
    virtual QString defaultPrinter() const = 0;
    // The paper sizes the printer offers itself, in its driver's order.
    virtual QList<QPageSize> pageSizes(const QString& printer) const = 0;
    // True when the printer takes a paper size of its caller's choosing of this size.
    virtual bool takesCustomSize(const QString& printer, const QSizeF& millimetres) const = 0;
    // Starts a job with this page set-up; nullptr when it could not start. *error is the
    // text to show, or empty when the user cancelled (the PDF file name, for one).
    virtual std::unique_ptr<PrintJobOutput> begin(const QString& printer, const QPageLayout& layout,
                                                  QWidget* parent, QString* error) = 0;
    // The margins, millimetres, that the printer cannot print in on this page (its printable
    // area), in the layout's orientation; none by default.
    virtual QMarginsF printableMargins(const QString& printer, const QPageLayout& layout) const
    {
        Q_UNUSED(printer);
        Q_UNUSED(layout);
        return {};
    }
    // The paper the printer uses when a job asks for none; invalid when it does not say.
    virtual QPageSize defaultPageSize(const QString& printer) const
    {
        Q_UNUSED(printer);
        return {};
    }

    // What the next job holds, as the PDF printer names its file: "信封" unless a caller
    // says otherwise for the job.
    QString jobTitle() const { return m_jobTitle.isEmpty() ? QStringLiteral("信封") : m_jobTitle; }
    void setJobTitle(const QString& title) { m_jobTitle = title; }

private:
    QString m_jobTitle;
};

// A paper form as the printer's form list holds it.
struct PaperForm {
    QString name;
    QSize micrometres;   // width x height, thousandths of a millimetre
    QPageSize pageSize;
    bool registered = false; // added during this run (otherwise the printer's own)
};

// The printer's form list: its own sizes first, then the forms added during this run.
// Nothing of the system's printer set-up is changed; a registration lasts for the run.
class FormCatalog {
public:
    explicit FormCatalog(const PrinterBackend* backend = nullptr) : m_backend(backend) {}
    void setBackend(const PrinterBackend* backend) { m_backend = backend; }

    QList<PaperForm> forms(const QString& printer) const;
    // 1-based position of the first form of exactly this size (the printer's own sizes compare
    // in whole points, as the driver gives them), its name in *name; 0 and "" when none.
    int findBySize(const QString& printer, const QSize& micrometres, QString* name) const;
    // Registers a form; the name, or "none" when the printer takes no such size.
    QString add(const QString& printer, const QString& name, const QSize& micrometres);
    // The page size of form pos (1-based); an invalid size outside the list.
    QPageSize pageSizeAt(const QString& printer, int pos) const;
    void clear() { m_added.clear(); }

private:
    const PrinterBackend* m_backend = nullptr;
    QHash<QString, QList<PaperForm>> m_added;
};

// The envelope form and its size.
QString CustomFormName();                  // "自定义纸张"
QSize CustomFormSize();                    // 229100 x 324100
// 229.1 x 324.1 mm under its own name, never snapped to a standard size.
QPageSize CustomFormPageSize();
// A size in thousandths of a millimetre as an exact page size.
QPageSize PageSizeOfMicrometres(const QSize& micrometres, const QString& name = QString());

// The form calls on the current printer.
int FindFormBySize(AppPrinter& printer, const QSize& micrometres, QString& name);
QString AddCustomForm(AppPrinter& printer, const QSize& micrometres, const QString& name);
// Selects the form called name on the current printer: 0 nothing selected, 1 an existing form
// selected, 2 the form added and selected. Only "自定义纸张" is looked up by size and added
// when missing (name then receives the name of the form found); a printer that takes no
// custom size gets its own size within 1 mm of the form instead (result 1).
int SelectCustomPaper(QString& name, AppPrinter& printer, QWidget* parent = nullptr);
