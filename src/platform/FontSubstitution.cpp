/*
 * Registers Qt font substitutions so that Windows font names used by layouts resolve to faces
 * installed on the system. The four name tables feed both install and substitutedNames, so the
 * names mapped and the names reported come from the same place. install maps each name to an
 * ordered fallback list with QFont::insertSubstitutions. substitutedNames returns the names in
 * table order: serif, sans, Kai, Latin.
 */
#include "FontSubstitution.h"

#include <QFont>
#include <QStringList>

QStringList FontSubstitution::sansFamilies()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("WenQuanYi Micro Hei")};
}

namespace {
// The Windows names that layouts and windows use, by the installed faces that stand in for them.
const char* const kSerifNames[] = {"宋体", "新宋体", "SimSun", "NSimSun", "仿宋", "仿宋_GB2312", "FangSong"};
const char* const kSansNames[] = {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"};
const char* const kKaiNames[] = {"楷体", "楷体_GB2312", "KaiTi", "KaiTi_GB2312"};
const char* const kLatinNames[] = {"Tahoma", "Arial", "MS Sans Serif", "Verdana"};
} // namespace

QStringList FontSubstitution::substitutedNames()
{
    QStringList out;
    const auto add = [&out](const auto& names) {
        for (const char* name : names)
            out << QString::fromUtf8(name);
    };
    add(kSerifNames);
    add(kSansNames);
    add(kKaiNames);
    add(kLatinNames);
    return out;
}

void FontSubstitution::install()
{
    // The static flag makes every call after the first return at once, so the substitutions are
    // inserted only once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Faces are tried in list order. Serif names end with CJK sans faces and Kai names end with
    // Noto Serif CJK SC, so the text still finds Chinese glyphs when the preferred face is absent.
    const QStringList serif = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                               QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    const QStringList sans = sansFamilies();
    const QStringList kai = {QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC")};
    // Latin names end with a CJK face, so Chinese text set in Tahoma or Arial still has glyphs.
    const QStringList latinSans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                   QStringLiteral("Noto Sans CJK SC")};
    for (const char* name : kSerifNames)
        QFont::insertSubstitutions(QString::fromUtf8(name), serif);
    for (const char* name : kSansNames)
        QFont::insertSubstitutions(QString::fromUtf8(name), sans);
    for (const char* name : kKaiNames)
        QFont::insertSubstitutions(QString::fromUtf8(name), kai);
    for (const char* name : kLatinNames)
        QFont::insertSubstitutions(QString::fromUtf8(name), latinSans);
}
