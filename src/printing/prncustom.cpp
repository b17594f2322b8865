/*
 * Keeps a per-printer catalogue of paper forms and selects one on the application's printer.
 * FormCatalog::forms lists the backend's own sizes followed by the forms added for that printer.
 * The 1-based positions in that list are what findBySize returns and pageSizeAt reads, so both
 * rely on the same order. SelectCustomPaper finds or adds the custom form by size, or falls back
 * to the printer's own size within 1 mm, and passes the result to the printer through
 * setSelectedForm.
 */
#include "prncustom.h"

#include "AppPrinter.h"

#include <cmath>

QString CustomFormName()
{
    return QStringLiteral("自定义纸张");
}

QSize CustomFormSize()
{
    // Micrometres, as PageSizeOfMicrometres expects: 229.1 x 324.1 mm.
    return QSize(229100, 324100);
}

QPageSize PageSizeOfMicrometres(const QSize& um, const QString& name)
{
    // ExactMatch keeps the size as given, instead of letting it snap to a nearby standard size.
    return QPageSize(QSizeF(um.width() / 1000.0, um.height() / 1000.0), QPageSize::Millimeter, name,
                     QPageSize::ExactMatch);
}

QPageSize CustomFormPageSize()
{
    return PageSizeOfMicrometres(CustomFormSize(), CustomFormName());
}

namespace {
QSize micrometresOf(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // Rounded to the nearest micrometre: 210 mm becomes 210000.
    return QSize(static_cast<int>(std::lround(mm.width() * 1000.0)), static_cast<int>(std::lround(mm.height() * 1000.0)));
}
} // namespace

QList<PaperForm> FormCatalog::forms(const QString& printer) const
{
    QList<PaperForm> out;
    if (m_backend) {
        // Backend sizes come first and are marked unregistered; forms from add follow, in the
        // order they were added.
        for (const QPageSize& ps : m_backend->pageSizes(printer)) {
            if (ps.isValid())
                out.append(PaperForm{ps.name(), micrometresOf(ps), ps, false});
        }
    }
    out.append(m_added.value(printer));
    return out;
}

int FormCatalog::findBySize(const QString& printer, const QSize& um, QString* name) const
{
    if (name)
        name->clear();
    // Backend forms are compared in whole points, which absorbs small rounding differences; added
    // forms must match to the micrometre.
    const QSize wantedPoints = PageSizeOfMicrometres(um).sizePoints();
    const QList<PaperForm> all = forms(printer);
    for (int i = 0; i < all.size(); ++i) {
        const PaperForm& f = all[i];
        const bool match = f.registered ? f.micrometres == um : f.pageSize.sizePoints() == wantedPoints;
        if (match) {
            if (name)
                *name = f.name;
            // Positions are 1-based, so 0 is left to mean no match.
            return i + 1;
        }
    }
    return 0;
}

QString FormCatalog::add(const QString& printer, const QString& name, const QSize& um)
{
    // The string "none" is returned when there is no backend, the size or name is empty, the
    // printer is unknown, or the printer refuses that custom size.
    if (!m_backend || um.width() <= 0 || um.height() <= 0 || name.isEmpty()
        || !m_backend->printerNames().contains(printer)
        || !m_backend->takesCustomSize(printer, QSizeF(um.width() / 1000.0, um.height() / 1000.0)))
        return QStringLiteral("none");
    // Duplicates are not checked: adding the same form twice lists it twice, and findBySize
    // returns the first.
    m_added[printer].append(PaperForm{name, um, PageSizeOfMicrometres(um, name), true});
    return name;
}

QPageSize FormCatalog::pageSizeAt(const QString& printer, int pos) const
{
    const QList<PaperForm> all = forms(printer);
    if (pos < 1 || pos > all.size())
        return QPageSize();
    return all[pos - 1].pageSize;
}

int FindFormBySize(AppPrinter& printer, const QSize& um, QString& name)
{
    return printer.forms().findBySize(printer.deviceName(), um, &name);
}

QString AddCustomForm(AppPrinter& printer, const QSize& um, const QString& name)
{
    return printer.forms().add(printer.deviceName(), name, um);
}

int SelectCustomPaper(QString& name, AppPrinter& printer, QWidget*)
{
    const QString device = printer.deviceName();
    if (device.isEmpty())
        return 0;
    FormCatalog& forms = printer.forms();
    bool added = false;
    QPageSize selected;
    // name is both input and output: it is replaced by the name of the form found.
    if (name == CustomFormName()) {
        const QSize size = CustomFormSize();
        int pos = forms.findBySize(device, size, &name);
        if (pos == 0) {
            // add's result is not read; the second search tells whether the form was taken.
            forms.add(device, CustomFormName(), size);
            pos = forms.findBySize(device, size, &name);
            if (pos == 0) {
                // A printer that takes no size of our choosing: its own size within 1 mm.
                const QSizeF want = CustomFormPageSize().size(QPageSize::Millimeter);
                for (const PaperForm& f : forms.forms(device)) {
                    const QSizeF have = f.pageSize.size(QPageSize::Millimeter);
                    if (std::abs(have.width() - want.width()) <= 1.0 && std::abs(have.height() - want.height()) <= 1.0) {
                        name = f.name;
                        printer.setSelectedForm(f.pageSize);
                        return 1;
                    }
                }
                // Nothing of this printer's is selected; another printer's form is no choice.
                printer.setSelectedForm(QPageSize());
                return 0;
            }
            // A return of 2 tells the caller that a form was added for this printer.
            added = true;
        }
        selected = forms.pageSizeAt(device, pos);
    } else {
        // Any other name is looked up among the printer's forms; if none matches, the selection is
        // left as it was and 1 is still returned.
        for (const PaperForm& f : forms.forms(device)) {
            if (f.name == name) {
                selected = f.pageSize;
                break;
            }
        }
    }
    if (selected.isValid())
        printer.setSelectedForm(selected);
    return added ? 2 : 1;
}
