#include "FieldLayout.h"

#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include "platform/AppPaths.h"

FieldLayout::FieldLayout(int fieldCount)
    : m_cells(std::max(0, fieldCount))
{
}

QString FieldLayout::key(int field, int property)
{
    return QString::number(field) + QLatin1Char('-') + QString::number(property);
}

namespace {
QString layoutFile(int kind)
{
    // A kind outside 0..5 names the file "ini/.ini", which does not exist.
    return EnvelopeLayoutFile(kind).value_or(AppPaths::file(QStringLiteral("ini/.ini")));
}
} // namespace

FieldLayout FieldLayout::load(int kind)
{
    FieldLayout layout(kind < 1 ? EmsField::Count : StdField::Count);
    const QString file = layoutFile(kind);
    const clsINI& ini = ModMain::get().Ini;
    for (int f = 0; f < layout.fieldCount(); ++f) {
        for (int p = 0; p < Fld::PropertyCount; ++p)
            layout.m_cells[f][p] = ini.ReadIni(QStringLiteral("Font"), key(f, p), file);
    }
    return layout;
}

QString GetFieldLayout(int field, int property)
{
    return ModMain::get().Ini.ReadIni(QStringLiteral("Font"), FieldLayout::key(field, property),
                                      layoutFile(ModMain::get().CurrentKind));
}

const QString& FieldLayout::at(int field, int property) const
{
    static const QString empty;
    if (field < 0 || field >= fieldCount() || property < 0 || property >= Fld::PropertyCount)
        return empty;
    return m_cells[field][property];
}

void FieldLayout::set(int field, int property, const QString& value)
{
    if (field >= 0 && field < fieldCount() && property >= 0 && property < Fld::PropertyCount)
        m_cells[field][property] = value;
}
