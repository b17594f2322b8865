/*
 * Reads the platform's fonts and style metrics into six font slots indexed by eFontNum and a set
 * of sizes. GetMetrics must run first: before it, every font query returns a default QFont.
 * FontHandle caches a copy of each slot until GetMetrics or ClearUp clears the cache.
 */
#include "cNCMetrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>

#include <cmath>

bool cNCMetrics::GetMetrics()
{
    // The cache is cleared first, so FontHandle rebuilds from the new fonts.
    ClearUp();
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    QFont smallTitle = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    smallTitle.setBold(title.bold());
    m_fonts[IconFont - 1] = general;
    m_fonts[CaptionFont - 1] = title;
    m_fonts[SmallCaptionFont - 1] = smallTitle;
    m_fonts[MenuFont - 1] = QApplication::font("QMenu");
    m_fonts[StatusFont - 1] = QApplication::font("QStatusBar");
    m_fonts[MessageFont - 1] = QApplication::font("QMessageBox");

    const QStyle* style = QApplication::style();
    const int titleHeight = style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 18;
    m_captionHeight = titleHeight;
    m_captionWidth = titleHeight;
    // The small caption is three quarters of the title bar, for example 18 gives 13, and it is at
    // least 1.
    m_smCaptionHeight = qMax(1, titleHeight * 3 / 4);
    m_smCaptionWidth = m_smCaptionHeight;
    m_scrollWidth = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    m_scrollHeight = m_scrollWidth;
    m_borderWidth = style ? style->pixelMetric(QStyle::PM_DefaultFrameWidth) : 1;
    // The menu height is the menu font's line height plus 4, and the width is set equal to it.
    m_menuHeight = QFontMetrics(m_fonts[MenuFont - 1]).height() + 4;
    m_menuWidth = m_menuHeight;
    m_read = true;
    return true;
}

QFont cNCMetrics::logFont(int kind) const
{
    if (kind < 1 || kind > 6 || !m_read)
        return QFont();
    return m_fonts[kind - 1];
}

QFont cNCMetrics::FontHandle(int kind)
{
    if (kind < 1 || kind > 6)
        return QFont();
    std::optional<QFont>& cached = m_cached[kind - 1];
    // A call made before GetMetrics caches a default font, and it stays cached until the cache is
    // cleared.
    if (!cached)
        cached = logFont(kind);
    return *cached;
}

int cNCMetrics::BoldenedWeight(int weight)
{
    // For example, 400 gives 700 and 700 gives 900.
    return weight < 700 ? 700 : 900;
}

QFont cNCMetrics::BoldenedFontHandle(int kind) const
{
    QFont font = logFont(kind);
    // A kind outside 1..6 counts as weight 0, so it gets a default font made 700.
    const int weight = (kind < 1 || kind > 6) ? 0 : int(font.weight());
    font.setWeight(QFont::Weight(BoldenedWeight(weight)));
    return font;
}

QFont cNCMetrics::Font(int kind, double dpi) const
{
    const QFont source = logFont(kind);
    QFont font(source.family());
    if (source.pointSizeF() > 0)
        font.setPointSizeF(source.pointSizeF());
    else if (source.pixelSize() > 0 && dpi > 0)
        font.setPointSizeF(std::fabs(72.0 / dpi * source.pixelSize()));
    font.setItalic(source.italic());
    font.setUnderline(source.underline());
    font.setStrikeOut(source.strikeOut());
    font.setBold(int(source.weight()) > 400);
    return font;
}

void cNCMetrics::ClearUp()
{
    for (std::optional<QFont>& cached : m_cached)
        cached.reset();
}
