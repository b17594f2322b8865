#pragma once
#include "printing/AppPrinter.h"
#include "printing/PrintTarget.h"
#include "printing/prncustom.h"

#include <QHash>
#include <QStringList>
#include <QPageLayout>

#include <memory>

// A printer list for tests: named printers with their own sizes, and jobs that record what
// is drawn (RecordingTarget metrics).
class FakeBackend : public PrinterBackend {
public:
    QStringList names{QStringLiteral("Office")};
    QString defaultName = QStringLiteral("Office");
    QHash<QString, QList<QPageSize>> sizes;
    bool custom = true;
    QStringList noCustom; // printers that take no custom size whatever custom says
    bool failBegin = false;
    int failNewPageAt = -1;  // the 0-based page that a job cannot start (-1: every page starts)
    bool failEnd = false;    // end() fails with endError
    QString endError;
    QMarginsF margins;       // millimetres the printer cannot print in
    QPageSize defaultSize;   // the paper it uses when asked for none

    int begins = 0;
    int ends = 0;
    int aborts = 0;
    QList<QPageLayout> layouts;
    RecordingTarget out; // every job draws here; out.page counts new pages

    QStringList printerNames() const override { return names; }
    QString defaultPrinter() const override { return defaultName; }
    QList<QPageSize> pageSizes(const QString& printer) const override { return sizes.value(printer); }
    QMarginsF printableMargins(const QString&, const QPageLayout&) const override { return margins; }
    QPageSize defaultPageSize(const QString&) const override { return defaultSize; }
    bool takesCustomSize(const QString& printer, const QSizeF&) const override
    {
        return custom && !noCustom.contains(printer);
    }

    class Job : public PrintJobOutput {
    public:
        explicit Job(FakeBackend* b) : m_b(b) {}
        void setFont(const QString& n, double s, bool b, bool i) override { m_b->out.setFont(n, s, b, i); }
        double textWidth(const QString& s) override { return m_b->out.textWidth(s); }
        double lineHeight() override { return m_b->out.lineHeight(); }
        void drawText(double x, double y, const QString& s) override { m_b->out.drawText(x, y, s); }
        void setTextColor(const QColor& c) override { m_b->out.setTextColor(c); }
        void drawRect(double x1, double y1, double x2, double y2) override { m_b->out.drawRect(x1, y1, x2, y2); }
        void drawPicture(double x, double y, double w, double h, const QImage& p) override
        {
            m_b->out.drawPicture(x, y, w, h, p);
        }
        bool newPage() override
        {
            if (m_b->failNewPageAt >= 0 && m_b->out.page + 1 >= m_b->failNewPageAt)
                return false;
            return m_b->out.newPage();
        }
        bool end() override
        {
            ++m_b->ends;
            return !m_b->failEnd;
        }
        QString errorText() const override { return m_b->failEnd ? m_b->endError : QString(); }
        void abort() override { ++m_b->aborts; }

    private:
        FakeBackend* m_b;
    };

    std::unique_ptr<PrintJobOutput> begin(const QString&, const QPageLayout& layout, QWidget*, QString* error) override
    {
        ++begins;
        layouts.append(layout);
        if (failBegin) {
            *error = QStringLiteral("无法开始打印");
            return nullptr;
        }
        return std::make_unique<Job>(this);
    }
    // Pages of all jobs so far.
    int pages() const { return out.page + ends; }
};

// Installs a FakeBackend as the application's printer list for one test.
struct FakePrinterScope {
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    FakePrinterScope() { AppPrinter::setBackend(backend); }
    ~FakePrinterScope() { AppPrinter::setBackend(std::make_shared<FakeBackend>()); }
};
