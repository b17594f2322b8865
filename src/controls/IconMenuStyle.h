#pragma once
#include <QColor>
#include <QList>
#include <QProxyStyle>
#include <QRect>
#include <QStyleOptionMenuItem>

#include <optional>

#include <utility>

class cIconMenu;
class QMenu;

// The measuring and drawing of cIconMenu's menus, as a style set on each of its menus.
class IconMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit IconMenuStyle(cIconMenu* owner);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

    // The item size the measuring answers (without the part the menu adds for shortcuts).
    std::optional<QSize> MeasureItem(const QMenu* menu, const QString& text, bool separator) const;

    // Fills the rectangle (left, top, right, bottom exclusive) from the right colour at its
    // right (bottom) end towards the left colour, in strips of size / 255 but at least 3.
    static void GradientFillRect(QPainter& painter, const QRect& rect, const QColor& left, const QColor& right,
                                 bool vertical);
    // The pieces that tile (x, y, width, height) from a source of the given size, the source
    // rows starting at (y + yOffset): destination rectangle and source corner of each.
    static QList<std::pair<QRect, QPoint>> TilePieces(int x, int y, int width, int height, int sourceWidth,
                                                      int sourceHeight, int yOffset);
    static void TileBackground(QPainter& painter, int x, int y, int width, int height, const QImage& source,
                               int sourceWidth, int sourceHeight, int yOffset);
    // Per channel round(a * alpha / 255 + b * (255 - alpha) / 255), as an RGB value.
    static quint32 BlendColor(quint32 a, quint32 b, int alpha);
    // Lighter by a fifth of the lightness, or darker when the lightness is above 0.99.
    quint32 LightenColor(quint32 colour) const;
    // More than 8 bits per pixel on the display (cached; `recheck` forgets the answer).
    bool IsHighColour(bool recheck) const;
    // Pretends the display has this many bits per pixel (0 reads the screen again).
    void SetDisplayDepth(int bits);
    // Hue in sextants (-1 to 5), lightness and saturation 0..1.
    static void RGBToHLS(quint32 rgb, float& h, float& l, float& s);
    static quint32 HLSToRGB(float h, float l, float s);

private:
    void drawItem(QPainter* painter, const QMenu* menu, const QStyleOptionMenuItem& option) const;

    cIconMenu* m_owner;
    mutable bool m_lightenValid = false;
    mutable quint32 m_lightenIn = 0;
    mutable quint32 m_lightenOut = 0;
    mutable int m_depth = 0; // 0 while unknown
    int m_depthOverride = 0;
};
