/*
 * Keeps a font and an angle. Each rebuild draws a number from one counter shared by every
 * instance, starting at 1, so handle 0 marks no font. draw turns the painter for the text and
 * restores it afterwards.
 */
#include "clsLogFont.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
quint64 g_nextHandle = 1;
}

void clsLogFont::build()
{
    m_handle = m_font ? g_nextHandle++ : 0;
}

void clsLogFont::setLOGFONT(const std::optional<QFont>& newFont)
{
    m_handle = 0;
    m_font = newFont;
    build();
}

void clsLogFont::setRotation(float newValue)
{
    if (newValue == m_rotation)
        return;
    m_rotation = newValue;
    m_handle = 0;
    build();
}

void clsLogFont::draw(QPainter& painter, const QPointF& topLeft, const QString& text) const
{
    if (!m_font)
        return;
    painter.save();
    painter.setFont(*m_font);
    painter.translate(topLeft);
    // Qt turns clockwise for positive angles, so the angle is negated to turn counter-clockwise.
    painter.rotate(-m_rotation);
    painter.drawText(QPointF(0, QFontMetricsF(*m_font).ascent()), text);
    painter.restore();
}
