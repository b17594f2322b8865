#pragma once
#include <QFont>
#include <QPointF>
#include <QString>
#include <optional>

class QPainter;

// A font copy plus a text angle (degrees, counter-clockwise) for drawing turned text.
class clsLogFont {
public:
    // Stores a copy of the font; nothing drops the stored font and its handle.
    void setLOGFONT(const std::optional<QFont>& newFont);
    const std::optional<QFont>& LOGFONT() const { return m_font; }
    // A new angle rebuilds the handle when a font is stored; the same angle changes nothing.
    void setRotation(float newValue);
    float Rotation() const { return m_rotation; }
    // Non-zero while a font is stored; a new number each time the drawing font is rebuilt.
    quint64 handle() const { return m_handle; }

    // Draws text with its cell's top-left corner at `topLeft` in the unturned frame: at 90
    // degrees the cell runs upwards from there by the text width and right by the text height.
    void draw(QPainter& painter, const QPointF& topLeft, const QString& text) const;

private:
    void build();
    std::optional<QFont> m_font;
    float m_rotation = 0;
    quint64 m_handle = 0;
};
