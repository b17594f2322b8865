/*
 * Tests for the envelope paper form and its look-up on a printer. CustomFormPageSize and
 * CustomFormSize describe the 229.1 × 324.1 mm form. SelectCustomPaper, FindFormBySize and
 * AddCustomForm run against a FakePrinterScope backend, where each test sets the page sizes listed
 * under the printer "Office" and whether custom sizes are supported. In these cases
 * SelectCustomPaper returns 0 when nothing is selected, 1 when an existing form is used and 2 when
 * the form is added; it may also rewrite the form name it is given.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"

#include "printing/prncustom.h"

namespace {

QPageSize mm(double w, double h, const QString& name)
{
    // ExactMatch keeps Qt from snapping the size to a nearby standard paper, so names and sizes
    // stay as given.
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, name, QPageSize::ExactMatch);
}

TEST(CustomForm, IsNotSnappedToAStandardSize)
{
    const QPageSize s = CustomFormPageSize();
    EXPECT_EQ(s.id(), QPageSize::Custom);
    EXPECT_EQ(s.key(), QStringLiteral("Custom.229.1x324.1mm"));
    EXPECT_EQ(s.name(), QStringLiteral("自定义纸张"));
    // CustomFormSize is in thousandths of a millimetre: 229.1 mm becomes 229100.
    EXPECT_EQ(CustomFormSize(), QSize(229100, 324100));
}

TEST(FormCatalog, FindAddSelect)
{
    const QPageSize a4(QPageSize::A4);
    struct Case {
        const char* name;
        QList<QPageSize> sizes;
        bool custom;
        QString formName;
        int first;          // SelectCustomPaper, first call
        QString nameOut;    // the form name after it
        int second;         // a second call with "自定义纸张"
        qsizetype forms;    // forms listed afterwards
        QString selected;   // name of the page size selected, "" none
    };
    const QString custom = CustomFormName();
    const QList<Case> cases = {
        {"size listed under another name", {a4, mm(229.1, 324.1, "Env229")}, true, custom, 1, "Env229", 1, 2, "Env229"},
        {"two equal sizes: the first", {a4, mm(229.1, 324.1, "EnvA"), mm(229.1, 324.1, "EnvB")}, true, custom, 1, "EnvA", 1, 3, "EnvA"},
        {"custom-capable printer: added once", {a4}, true, custom, 2, custom, 1, 2, custom},
        {"no sizes at all, custom-capable", {}, true, custom, 2, custom, 1, 1, custom},
        {"no custom sizes and nothing near", {a4}, false, custom, 0, "", 0, 1, ""},
        {"no custom sizes: own size within 1 mm", {a4, QPageSize(QPageSize::EnvelopeC4)}, false, custom, 1,
         QPageSize(QPageSize::EnvelopeC4).name(), 1, 2, QPageSize(QPageSize::EnvelopeC4).name()},
        {"another form name: no look-up", {a4}, true, "A4", 1, "A4", 2, 2, "A4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrinterScope scope;
        scope.backend->sizes[QStringLiteral("Office")] = c.sizes;
        scope.backend->custom = c.custom;
        AppPrinter& printer = AppPrinter::instance();

        QString name = c.formName;
        EXPECT_EQ(SelectCustomPaper(name, printer), c.first);
        EXPECT_EQ(name, c.nameOut);
        EXPECT_EQ(printer.selectedForm().isValid() ? printer.selectedForm().name() : QString(), c.selected);
        QString again = custom;
        EXPECT_EQ(SelectCustomPaper(again, printer), c.second);
        EXPECT_EQ(printer.forms().forms(QStringLiteral("Office")).size(), c.forms);
    }
}

TEST(FormCatalog, FindBySizeIsExact)
{
    FakePrinterScope scope;
    scope.backend->sizes[QStringLiteral("Office")] = {
        QPageSize(QPageSize::A4), QPageSize(QSize(649, 920), QStringLiteral("OnePointOff"), QPageSize::ExactMatch)};
    AppPrinter& printer = AppPrinter::instance();
    QString name = QStringLiteral("stale");
    // A size only near the form's size does not match; the result is 0 and the passed name is
    // cleared.
    EXPECT_EQ(FindFormBySize(printer, CustomFormSize(), name), 0);
    EXPECT_EQ(name, QString());

    // Forms added during the run compare to the thousandth of a millimetre.
    EXPECT_EQ(AddCustomForm(printer, QSize(100000, 200000), QStringLiteral("Mine")), QStringLiteral("Mine"));
    // Positions count from 1: A4 is 1, OnePointOff is 2, and the added form is 3. A size 0.001 mm
    // off does not match.
    EXPECT_EQ(FindFormBySize(printer, QSize(100000, 200000), name), 3);
    EXPECT_EQ(name, QStringLiteral("Mine"));
    EXPECT_EQ(FindFormBySize(printer, QSize(100001, 200000), name), 0);
    EXPECT_EQ(printer.forms().pageSizeAt(QStringLiteral("Office"), 3).size(QPageSize::Millimeter), QSizeF(100, 200));
    // Only one form was added, so position 4 is empty.
    EXPECT_FALSE(printer.forms().pageSizeAt(QStringLiteral("Office"), 4).isValid());

    scope.backend->custom = false;
    // A backend without custom size support refuses the addition and returns the name "none".
    EXPECT_EQ(AddCustomForm(printer, QSize(100000, 300000), QStringLiteral("Other")), QStringLiteral("none"));
}

TEST(FormCatalog, NoPrinterSelectsNothing)
{
    FakePrinterScope scope;
    scope.backend->names.clear();
    QString name = CustomFormName();
    // With no printers SelectCustomPaper returns 0 and leaves no device chosen.
    EXPECT_EQ(SelectCustomPaper(name, AppPrinter::instance()), 0);
    EXPECT_EQ(AppPrinter::instance().deviceName(), QString());
}

} // namespace
