/*
 * Draws a one- or two-pixel separator and keeps the widget's thin side at that thickness. Every
 * resize and type change goes through snap, which also swaps the size policy so that the long side
 * stretches in layouts. Painting picks shadow and highlight colours by type and draws each as a
 * one-pixel cosmetic line along the top or left edge. Properties are saved to and loaded from a
 * PropertyBag under fixed keys, and each setter emits propertyChanged with a name.
 */
#include "Line3D.h"

#include "platform/OleColor.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

Qt::PenStyle penStyle(int drawStyle)
{
    // Codes 0, 6 and any unlisted value draw a solid line.
    switch (drawStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// Reads an integer key, `fallback` when it is missing; false when the stored value is no number.
bool readInt(const PropertyBag& bag, const char* key, qint64 fallback, qint64* out)
{
    // When toLongLong cannot convert the value, *out stays as it was and false is returned.
    const QVariant v = bag.read(QString::fromLatin1(key), fallback);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        *out = n;
    return ok;
}

}

Line3D::Line3D(QWidget* parent)
    : QWidget(parent)
{
    // Starts horizontal at 100 by 2, the thickness of the Engraved default.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(100, 2);
}

int Line3D::thickness() const
{
    return (m_lineTypes == Engraved || m_lineTypes == Raised) ? 2 : 1;
}

QSize Line3D::sizeHint() const
{
    return isHorizontal() ? QSize(100, thickness()) : QSize(thickness(), 100);
}

void Line3D::setLineTypes(int type)
{
    m_lineTypes = type;
    emit propertyChanged(QStringLiteral("LineType"));
    snap();
    update();
}

void Line3D::setBorder3DHighlight(quint32 colour)
{
    m_highlight = colour;
    emit propertyChanged(QStringLiteral("Border3DHighlight"));
    update();
}

void Line3D::setBorder3DShadow(quint32 colour)
{
    m_shadow = colour;
    emit propertyChanged(QStringLiteral("Border3DShadow"));
    update();
}

void Line3D::setDrawStyle(int style)
{
    m_drawStyle = style;
    emit propertyChanged(QStringLiteral("DrawStyle"));
    update();
}

void Line3D::snap()
{
    // The resize below can come back through resizeEvent; this flag makes that nested call return
    // at once.
    if (m_snapping)
        return;
    m_snapping = true;
    const int t = thickness();
    if (isHorizontal()) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (height() != t)
            resize(width(), t);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        if (width() != t)
            resize(t, height());
    }
    // Tells a layout that the hint and the policy may have changed with the orientation.
    updateGeometry();
    m_snapping = false;
}

void Line3D::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    snap();
    update();
}

void Line3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor shadow = OleColor::toQColorOrBlack(m_shadow);
    const QColor highlight = OleColor::toQColorOrBlack(m_highlight);
    QColor first = shadow;
    // second stays invalid for any type other than Engraved and Raised, so only one shadow line is
    // drawn.
    QColor second;
    if (m_lineTypes == Engraved) {
        second = highlight;
    } else if (m_lineTypes == Raised) {
        first = highlight;
        second = shadow;
    }
    const bool horizontal = isHorizontal();
    auto drawLine = [&](int offset, const QColor& c) {
        QPen pen(c, 1, penStyle(m_drawStyle));
        pen.setCosmetic(true);
        p.setPen(pen);
        if (horizontal)
            p.drawLine(0, offset, width() - 1, offset);
        else
            p.drawLine(offset, 0, offset, height() - 1);
    };
    drawLine(0, first);
    if (second.isValid())
        drawLine(1, second);
}

void Line3D::readProperties(const PropertyBag& bag)
{
    // A missing key reads as its default (DrawStyle: the current style); an unreadable one is skipped.
    qint64 n = 0;
    if (readInt(bag, "LineType", Engraved, &n))
        m_lineTypes = int(n);
    if (readInt(bag, "3DHighlight", 0x80000014LL, &n))
        m_highlight = quint32(n);
    if (readInt(bag, "3DShadow", 0x80000010LL, &n))
        m_shadow = quint32(n);
    // The fallback for DrawStyle is the current style, so a missing key keeps it.
    if (readInt(bag, "DrawStyle", m_drawStyle, &n))
        m_drawStyle = int(n);
    // A loaded type may change the thickness, so the size snaps again.
    snap();
    update();
}

void Line3D::writeProperties(PropertyBag& bag) const
{
    // Every key is written, including those still at their default.
    bag.write(QStringLiteral("LineType"), m_lineTypes);
    bag.write(QStringLiteral("3DHighlight"), m_highlight);
    bag.write(QStringLiteral("3DShadow"), m_shadow);
    bag.write(QStringLiteral("DrawStyle"), m_drawStyle);
}
