#include "FieldLayout.h"

#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include "platform/AppPaths.h"

#include <QFile>

#include <optional>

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

namespace {
// The file's bytes, or nothing when it cannot be read.
std::optional<QByteArray> fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The last layout read, with the bytes of the file it was read from: a file that has not
// changed since gives the same cells without reading every key again.
struct LoadedLayout {
    QString file;
    int fieldCount = -1;
    QByteArray bytes;
    FieldLayout layout;
};
LoadedLayout& lastLoaded()
{
    static LoadedLayout last;
    return last;
}
} // namespace

FieldLayout FieldLayout::load(int kind)
{
    FieldLayout layout(kind < 1 ? EmsField::Count : StdField::Count);
    const QString file = layoutFile(kind);
    const std::optional<QByteArray> before = fileBytes(file);
    LoadedLayout& last = lastLoaded();
    if (before && last.file == file && last.fieldCount == layout.fieldCount() && last.bytes == *before)
        return last.layout;
    const clsINI& ini = ModMain::get().Ini;
    for (int f = 0; f < layout.fieldCount(); ++f) {
        for (int p = 0; p < Fld::PropertyCount; ++p)
            layout.m_cells[f][p] = ini.ReadIni(QStringLiteral("Font"), key(f, p), file);
    }
    // Kept only when the file did not change while it was read.
    const std::optional<QByteArray> after = fileBytes(file);
    if (before && after && *before == *after)
        last = {file, layout.fieldCount(), *before, layout};
    else
        last = {};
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
