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
    m_device = device;
    if (device) {
        m_sx = device->logicalDpiX() / TwipsPerInch;
        m_sy = device->logicalDpiY() / TwipsPerInch;
    }
    m_metrics.reset();
    m_fontApplied = false;
}

void PainterTarget::setFont(const QString& name, double pointSize, bool bold, bool italic)
{
    QFont f(faceName(name));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    if (m_metrics && f == m_font)
        return;
    m_font = f;
    m_metrics = std::make_unique<QFontMetricsF>(m_font, m_device);
    m_ascent = m_metrics->ascent();
    m_lineSpacing = m_metrics->lineSpacing();
    m_fontApplied = false;
}

double PainterTarget::textWidth(const QString& s)
{
    if (!m_metrics || s.isEmpty())
        return 0.0;
    return m_metrics->horizontalAdvance(s) / m_sx;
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
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
}

QImage ImageTarget::image()
{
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
    boxes.append(Box{x, y, x + w, y + h, page, true});
}

bool RecordingTarget::newPage()
{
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
