/*
 * Implements the surfaces that fields are drawn on, all measured in twips. PainterTarget turns
 * twips into device units with a scale taken from the device's logical dpi. It caches a font entry
 * per requested name, size and style, each with its metrics and measured widths. ImageTarget owns
 * a white RGB image and its painter and hands them to PainterTarget. RecordingTarget draws
 * nothing; it stores each text, box and picture with its page and gives estimated widths.
 */
#include "PrintTarget.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {
constexpr double TwipsPerInch = 1440.0;

// "" is shown as 宋体 by the settings window and printed in it too.
QString faceName(const QString& name)
{
    // A blank or all-space name is drawn in 宋体, while the entry keeps the name as given so later
    // lookups still match it.
    return name.trimmed().isEmpty() ? QStringLiteral("宋体") : name;
}
} // namespace

PainterTarget::PainterTarget(QPainter* painter, QPaintDevice* device)
{
    setPainter(painter, device);
}

void PainterTarget::setPainter(QPainter* painter, QPaintDevice* device)
{
    m_painter = painter;
    // At 96 dpi the scale is 96 / 1440 ≈ 0.0667 device pixels per twip. With no device the
    // previous scale is kept.
    const double sx = device ? device->logicalDpiX() / TwipsPerInch : m_sx;
    const double sy = device ? device->logicalDpiY() / TwipsPerInch : m_sy;
    if (device != m_device || sx != m_sx || sy != m_sy) {
        // Metrics belong to a device; another one measures anew.
        m_fonts.clear();
        m_metrics.reset();
        m_current = -1;
    }
    m_device = device;
    m_sx = sx;
    m_sy = sy;
    // A new page's painter starts with its default font.
    m_fontApplied = false;
}

void PainterTarget::setFont(const QString& name, double pointSize, bool bold, bool italic)
{
    // Asking again for the current font returns here without searching the cache.
    if (m_current >= 0) {
        const FontEntry& e = m_fonts.at(m_current);
        if (e.pointSize == pointSize && e.bold == bold && e.italic == italic && e.name == name)
            return;
    }
    int found = -1;
    for (int i = 0; i < m_fonts.size(); ++i) {
        const FontEntry& e = m_fonts.at(i);
        if (e.pointSize == pointSize && e.bold == bold && e.italic == italic && e.name == name) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        FontEntry e{name, pointSize, bold, italic, QFont(faceName(name)), nullptr, nullptr, 0.0, 0.0, {}};
        e.font.setPointSizeF(pointSize);
        e.font.setBold(bold);
        e.font.setItalic(italic);
        // Names that give the same font share its metrics.
        for (const FontEntry& other : std::as_const(m_fonts)) {
            // A blank name and 宋体 at the same size and style build equal QFonts, for example, and
            // so share one metrics object.
            if (other.font == e.font) {
                e.metrics = other.metrics;
                break;
            }
        }
        if (!e.metrics)
            e.metrics = std::make_shared<QFontMetricsF>(e.font, m_device);
        e.ascent = e.metrics->ascent();
        e.lineSpacing = e.metrics->lineSpacing();
        m_fonts.append(e);
        found = static_cast<int>(m_fonts.size()) - 1;
    }
    const FontEntry& e = m_fonts.at(found);
    m_current = found;
    // After setPainter has cleared the metrics, m_metrics is null and the font is loaded again
    // even if it equals the last one. Otherwise an equal font keeps the font already applied to
    // the painter.
    if (m_metrics && e.font == m_font)
        return;
    m_font = e.font;
    m_metrics = e.metrics;
    m_ascent = e.ascent;
    m_lineSpacing = e.lineSpacing;
    m_fontApplied = false;
}

double PainterTarget::textWidth(const QString& s)
{
    if (!m_metrics || s.isEmpty())
        return 0.0;
    QHash<QString, double>& widths = m_fonts[m_current].widths;
    const auto it = widths.constFind(s);
    if (it != widths.constEnd())
        return *it;
    // This font's whole width cache is dropped once it holds 512 texts, so the cache stays
    // bounded.
    if (widths.size() >= 512)
        widths.clear();
    // The advance is in device pixels, and dividing by the scale gives twips: 96 pixels at 96 dpi
    // are 1440 twips.
    const double w = m_metrics->horizontalAdvance(s) / m_sx;
    widths.insert(s, w);
    return w;
}

double PainterTarget::printWidth(const QString& s)
{
    if (!m_metrics || s.isEmpty())
        return 0.0;
    // A picture as fine as a printer's, for its font metrics alone.
    static const QImage printerLike = [] {
        QImage i(1, 1, QImage::Format_Mono);
        // 47244 dots a metre is about 1200 dpi.
        i.setDotsPerMeterX(47244);
        i.setDotsPerMeterY(47244);
        return i;
    }();
    FontEntry& e = m_fonts[m_current];
    if (!e.printMetrics)
        e.printMetrics = std::make_shared<QFontMetricsF>(e.font, &printerLike);
    // The advance at that resolution is converted to twips through the picture's logical dpi,
    // independent of the current device.
    return e.printMetrics->horizontalAdvance(s) * TwipsPerInch / printerLike.logicalDpiX();
}

double PainterTarget::lineHeight()
{
    return m_metrics ? m_lineSpacing / m_sy : 0.0;
}

void PainterTarget::applyFont()
{
    if (!m_fontApplied && m_painter) {
        m_painter->setFont(m_font);
        m_fontApplied = true;
    }
}

void PainterTarget::drawText(double x, double yTop, const QString& s)
{
    if (!m_painter || s.isEmpty())
        return;
    applyFont();
    // QPainter draws text at its baseline, so the ascent is added to the top of the line in device
    // units.
    m_painter->drawText(QPointF(x * m_sx, yTop * m_sy + m_ascent), s);
}

void PainterTarget::setTextColor(const QColor& colour)
{
    if (m_painter)
        m_painter->setPen(colour);
}

void PainterTarget::drawRect(double x1, double y1, double x2, double y2)
{
    if (!m_painter)
        return;
    // A line of 1/3 point, whatever the device's resolution.
    const double width = std::max(1.0, 6.67 * m_sx);
    const QPen before = m_painter->pen();
    const QBrush brush = m_painter->brush();
    m_painter->setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(QPointF(x1 * m_sx, y1 * m_sy), QPointF(x2 * m_sx, y2 * m_sy)).normalized());
    // Pen and brush are put back so the text colour set earlier survives the rectangle.
    m_painter->setPen(before);
    m_painter->setBrush(brush);
}

void PainterTarget::drawPicture(double x, double y, double w, double h, const QImage& picture)
{
    if (!m_painter || picture.isNull())
        return;
    m_painter->drawImage(QRectF(x * m_sx, y * m_sy, w * m_sx, h * m_sy), picture);
}

ImageTarget::ImageTarget(int width, int height, const QImage& background)
    : PainterTarget(nullptr, nullptr), m_image(std::max(1, width), std::max(1, height), QImage::Format_RGB32)
{
    // 96 dpi: 3780 dots a metre.
    m_image.setDotsPerMeterX(3780);
    m_image.setDotsPerMeterY(3780);
    m_image.fill(Qt::white);
    m_ownPainter = std::make_unique<QPainter>(&m_image);
    if (!background.isNull())
        m_ownPainter->drawImage(QRectF(0, 0, m_image.width(), m_image.height()), background);
    m_ownPainter->setPen(Qt::black);
    setPainter(m_ownPainter.get(), &m_image);
}

ImageTarget::~ImageTarget()
{
    // Ends the painter before the image it paints on is destroyed.
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
}

QImage ImageTarget::image()
{
    // Ending the painter first makes the returned image hold everything drawn so far.
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
    return m_image;
}

void RecordingTarget::setFont(const QString& name, double pointSize, bool bold, bool italic)
{
    m_font = name;
    m_size = pointSize;
    m_bold = bold;
    m_italic = italic;
}

double RecordingTarget::textWidth(const QString& s)
{
    double w = 0;
    for (QChar c : s)
        w += c.unicode() >= 0x2E80 ? m_size * 20.0 : m_size * 10.0;
    return w;
}

double RecordingTarget::lineHeight()
{
    // At 20 twips a point, a line is exactly the point size high.
    return m_size * 20.0;
}

void RecordingTarget::drawText(double x, double yTop, const QString& s)
{
    items.append(Item{x, yTop, s, m_font, m_size, m_bold, m_italic, page, m_color});
}

void RecordingTarget::drawRect(double x1, double y1, double x2, double y2)
{
    boxes.append(Box{x1, y1, x2, y2, page, false});
}

void RecordingTarget::drawPicture(double x, double y, double w, double h, const QImage&)
{
    // A picture is kept only as its box, flagged true to tell it apart from a rectangle.
    boxes.append(Box{x, y, x + w, y + h, page, true});
}

bool RecordingTarget::newPage()
{
    // Items and boxes drawn afterwards carry the new page number.
    ++page;
    return true;
}

QStringList RecordingTarget::texts() const
{
    QStringList out;
    for (const Item& i : items)
        out << i.text;
    return out;
}
