/*
 * Custom-draws the menus a cIconMenu owns, as a QProxyStyle, with colour helpers for the drawing.
 * Qt asks sizeFromContents for item sizes, which MeasureItem works out from the owner's item
 * records. It asks drawPrimitive for the panel fill and raised frame, and drawControl for each
 * item, which goes to drawItem. Any menu the owner does not handle, and any item without a record,
 * falls through to the base style. drawItem paints each item into the owner's work buffer at (0,
 * 0), then copies it to the menu in one call. Colours are packed with red in the low byte;
 * LightenColor and IsHighColour cache their last result in the style.
 */
#include "IconMenuStyle.h"

#include "cIconMenu.h"
#include "orbxImageList.h"
#include "platform/DrawState.h"
#include "platform/Edges.h"
#include "platform/OleColor.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include <cmath>

namespace {

// A rectangle as left, top and exclusive right, bottom.
struct WRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Turns the exclusive right and bottom into a size: {2, 3, 10, 8} gives QRect(2, 3, 8, 5).
    QRect q() const { return QRect(left, top, right - left, bottom - top); }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Insets every side, so a small rectangle can end up with zero or negative width; fill and
    // edgeRing then draw nothing.
    WRect shrunk(int dx, int dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
};

// Bit flags choosing which rings drawEdge paints. The outer rings are the two lowest bits, and
// drawEdge relies on that by testing bit <= BDR_SUNKENOUTER. The BF_ values name sides for
// Edges::ring, and BF_RECT is all four.
constexpr int BDR_RAISEDOUTER = 1;
constexpr int BDR_SUNKENOUTER = 2;
constexpr int BDR_RAISEDINNER = 4;
constexpr int BDR_SUNKENINNER = 8;
constexpr int BF_LEFT = 1;
constexpr int BF_TOP = 2;
constexpr int BF_RIGHT = 4;
constexpr int BF_BOTTOM = 8;
constexpr int BF_RECT = 15;

// Red sits in the low byte and blue in bits 16 to 23, so 0xFF0000 gives QColor(0, 0, 255).
QColor rgbColour(quint32 rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void fill(QPainter& p, const WRect& r, const QColor& c)
{
    if (r.width() > 0 && r.height() > 0)
        p.fillRect(r.q(), c);
}

// One ring of a 3-D edge; an empty rectangle has none.
void edgeRing(QPainter& p, const WRect& r, int flags, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.width() > 0 && r.height() > 0)
        Edges::ring(p, r.left, r.top, r.right, r.bottom, flags, topLeft, bottomRight);
}

// Pass 0 draws the outer rings and pass 1 the inner ones. The rectangle shrinks by one pixel only
// once something has been drawn, so an inner-only edge lands on r itself. For example, RAISEDOUTER
// | RAISEDINNER draws Light3D/DarkShadow3D at r, then ButtonHighlight/ButtonShadow one pixel in.
void drawEdge(QPainter& p, const WRect& r, int edge, int flags)
{
    struct Ring { int bit; quint32 tl; quint32 br; };
    const Ring rings[] = {
        {BDR_RAISEDOUTER, OleColor::Light3D, OleColor::DarkShadow3D},
        {BDR_SUNKENOUTER, OleColor::ButtonShadow, OleColor::ButtonHighlight},
        {BDR_RAISEDINNER, OleColor::ButtonHighlight, OleColor::ButtonShadow},
        {BDR_SUNKENINNER, OleColor::DarkShadow3D, OleColor::Light3D},
    };
    WRect at = r;
    bool drawn = false;
    for (int pass = 0; pass < 2; ++pass) { // outer ring, then inner ring one pixel in
        for (const Ring& ring : rings) {
            const bool outer = ring.bit <= BDR_SUNKENOUTER;
            if ((pass == 0) != outer || !(edge & ring.bit))
                continue;
            edgeRing(p, at, flags, OleColor::toQColorOrBlack(ring.tl), OleColor::toQColorOrBlack(ring.br));
            drawn = true;
        }
        if (drawn)
            at = at.shrunk(1, 1);
    }
}

// The classic 7 x 7 check mark.
const char* const kTick[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};

// Both glyphs are centred in the box. The radio dot is 40% of pixelSize, at least 4: 16 px gives
// lround(6.4) = 6. The tick uses one square of k pixels per '#' cell, with k = pixelSize / 14
// rounded and at least 1: 28 px gives a 14 x 14 tick.
void drawGlyph(QPainter& p, const WRect& box, bool radio, double pixelSize, const QColor& c)
{
    const QRect r = box.q();
    // save and restore keep the antialiasing, pen and brush changes out of the caller's painter.
    p.save();
    if (radio) {
        const int d = qMax(4, int(std::lround(pixelSize * 0.4)));
        const QRect dot(r.left() + (r.width() - d) / 2, r.top() + (r.height() - d) / 2, d, d);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(dot);
    } else {
        const int k = qMax(1, int(std::lround(pixelSize / 14.0)));
        const int x0 = r.left() + (r.width() - 7 * k) / 2;
        const int y0 = r.top() + (r.height() - 7 * k) / 2;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                if (kTick[y][x] == '#')
                    p.fillRect(QRect(x0 + x * k, y0 + y * k, k, k), c);
            }
        }
    }
    p.restore();
}

// A right-pointing triangle of four columns, 7, 5, 3 and 1 pixels tall, each one pixel lower. It
// starts 12 pixels left of the right edge and is centred vertically.
void drawArrow(QPainter& p, const WRect& r, const QColor& c)
{
    const int h = 7;
    const int x = r.right - 12;
    const int y = r.top + (r.height() - h) / 2;
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(x + i, y + i, 1, h - 2 * i), c);
}

}

IconMenuStyle::IconMenuStyle(cIconMenu* owner)
    : m_owner(owner)
{
}

// Applies to any widget using this style, not only owned menus. The 3-pixel panel width matches
// the frame drawPrimitive draws: two edge rings plus one background ring. Zero margins let items
// touch that frame.
int IconMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 3;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void IconMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const QMenu* menu = qobject_cast<const QMenu*>(widget);
    if (menu && m_owner->handles(menu)) {
        // QRect's right() and bottom() are inclusive, hence the +1 to make exclusive WRect bounds.
        const WRect r{option->rect.left(), option->rect.top(), option->rect.right() + 1,
                      option->rect.bottom() + 1};
        if (element == PE_PanelMenu) {
            fill(*painter, r, OleColor::toQColorOrBlack(m_owner->MenuBackgroundColor()));
            return;
        }
        if (element == PE_FrameMenu) {
            drawEdge(*painter, r, BDR_RAISEDOUTER | BDR_RAISEDINNER, BF_RECT);
            // The third ring, in the menu background colour, fills the last of the 3 pixels set in
            // pixelMetric.
            edgeRing(*painter, r.shrunk(2, 2), BF_RECT, OleColor::toQColorOrBlack(m_owner->MenuBackgroundColor()),
                     OleColor::toQColorOrBlack(m_owner->MenuBackgroundColor()));
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Gives nullopt when the owner has no record for this text, and the caller then uses the base
// style. The width is caption + 26 + 4, plus 4 + shortcut + 4 when there is a shortcut, plus 4 in
// XP style. For example, caption 60, shortcut 30 and XP give 60 + 30 + 38 + 4 = 132. Separators
// are 3 high in XP and 8 otherwise; items are ItemHeight + 10 in XP and + 6 otherwise.
std::optional<QSize> IconMenuStyle::MeasureItem(const QMenu* menu, const QString& text, bool separator) const
{
    const cIconMenu::ItemRecord* record = m_owner->FindItemByText(menu, text, separator);
    if (!record)
        return std::nullopt;
    const bool xp = m_owner->OfficeXpStyle();
    int width = record->captionWidth + 26 + 4;
    if (record->shortcutWidth > 0)
        width += 4 + record->shortcutWidth + 4;
    if (xp)
        width += 4;
    int height;
    if (record->separator)
        height = xp ? 3 : 8;
    else
        height = m_owner->ItemHeight() + (xp ? 10 : 6);
    return QSize(width, height);
}

QSize IconMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    const QMenu* menu = qobject_cast<const QMenu*>(widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type == CT_MenuItem && menu && item && m_owner->handles(menu)) {
        const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
        if (const std::optional<QSize> measured = MeasureItem(menu, item->text, separator)) {
            // The menu adds the width of its widest shortcut to every item: leave it out here.
            int tab = 0;
            const QFontMetrics fm = menu->fontMetrics();
            for (const cIconMenu::ItemRecord& record : m_owner->Items()) {
                if (record.menu == menu && !record.separator && !record.shortcut.isEmpty())
                    tab = qMax(tab, fm.horizontalAdvance(record.shortcut));
            }
            // With a measured width of 132 and the widest shortcut at 40, this returns 92, and the
            // menu adds the 40 back. qMax keeps the width at least 1.
            return QSize(qMax(1, measured->width() - tab), measured->height());
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void IconMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const QMenu* menu = qobject_cast<const QMenu*>(widget);
    if (menu && m_owner->handles(menu)) {
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, OleColor::toQColorOrBlack(m_owner->MenuBackgroundColor()));
            return;
        }
        if (element == CE_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // An item is identified by the action under its rectangle's centre, so items
                // without a record are drawn by the base style.
                if (m_owner->FindItemById(menu, menu->actionAt(item->rect.center()))) {
                    drawItem(painter, menu, *item);
                    return;
                }
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void IconMenuStyle::drawItem(QPainter* target, const QMenu* menu, const QStyleOptionMenuItem& option) const
{
    cIconMenu& o = *m_owner;
    const cIconMenu::ItemRecord* found = o.FindItemById(menu, menu->actionAt(option.rect.center()));
    if (!found)
        return;
    const cIconMenu::ItemRecord record = *found;
    const bool xp = o.OfficeXpStyle();
    const long style = o.HighlightStyle();
    const int iconSize = o.IconSize();
    const int itemHeight = o.ItemHeight();
    const quint32 menuBack = o.MenuBackgroundColor();
    const QColor active = OleColor::toQColorOrBlack(o.ActiveMenuForeColor());
    const QColor inactive = OleColor::toQColorOrBlack(o.InActiveMenuForeColor());
    const QColor highlight = OleColor::toQColorOrBlack(OleColor::Highlight);
    const QColor shadow = OleColor::toQColorOrBlack(OleColor::ButtonShadow);
    const QColor hilite3D = OleColor::toQColorOrBlack(OleColor::ButtonHighlight);

    const bool radio = option.checkType == QStyleOptionMenuItem::Exclusive;
    const bool disabled = !(option.state & State_Enabled);
    const bool checked = option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked;
    const bool selected = option.state & State_Selected;

    // 1. Everything is drawn on the work buffer at (0, 0) first.
    const int w = option.rect.width();
    const int h = option.rect.height();
    // The buffer is one pixel larger in each direction than the item, because several fills below
    // use width() + 1 and reach one pixel past the item. With no buffer, nothing is drawn.
    o.m_work.setWidth(w + 1);
    o.m_work.setHeight(h + 1);
    QImage* buffer = o.m_work.hDC();
    if (!buffer)
        return;
    QPainter p(buffer);
    const QFont font = o.Font();
    p.setFont(font);

    // 2.-4. Background and the XP icon strip.
    WRect R{0, 0, w, h};
    if (o.m_backSurface && o.m_backSurface->hDC()) {
        // Passing the item's top as the vertical offset continues the tiled pattern from item to
        // item instead of restarting it in each one.
        TileBackground(p, R.left, R.top, R.width() + 1, R.height() + 1, o.m_backSurface->image(),
                       o.m_backSurface->Width(), o.m_backSurface->Height(), option.rect.top());
    } else {
        p.fillRect(QRect(0, 0, o.m_work.Width(), o.m_work.Height()), OleColor::toQColorOrBlack(menuBack));
    }
    // The fallback pattern of menu background and ButtonHighlight, used where IsHighColour says
    // the display has 8 bits or fewer.
    auto dotted = [&](const WRect& r) {
        o.m_dotted.Rectangle(p, r.left, r.top, r.width() + 1, r.height() + 1, 1, cDottedBrush::PATCOPY, true,
                             menuBack, OleColor::ButtonHighlight);
    };
    if (xp) {
        // The XP icon strip is itemHeight + 8 wide and as tall as the buffer. It is an even blend
        // (alpha 128) of menu background and ButtonFace.
        const WRect strip{0, 0, itemHeight + 8, o.m_work.Height()};
        if (IsHighColour(false))
            fill(p, strip, rgbColour(BlendColor(menuBack, OleColor::ButtonFace, 128)));
        else
            dotted(strip);
    }

    // 5. Item text, with the one-pixel shift.
    R.top += 1;
    QColor text = inactive;
    // Disabled text is a single shadow-coloured pass in XP. Otherwise it is etched:
    // ButtonHighlight offset by (1, 1) under ButtonShadow.
    auto drawText = [&](const QString& s, const WRect& r, int flags, bool off) {
        const int f = flags | Qt::TextSingleLine | Qt::TextShowMnemonic;
        if (!off) {
            p.setPen(text);
            p.drawText(r.q(), f, s);
        } else if (xp) {
            p.setPen(shadow);
            p.drawText(r.q(), f, s);
        } else {
            p.setPen(hilite3D);
            p.drawText(r.q().translated(1, 1), f, s);
            p.setPen(shadow);
            p.drawText(r.q(), f, s);
        }
    };
    auto xpFrame = [&](const WRect& r) {
        // A rectangle with no height becomes a one-pixel shadow line. This is how XP separators
        // are drawn.
        if (r.bottom <= r.top) {
            p.fillRect(QRect(r.left, r.top, qMax(0, r.right - 1 - r.left), 1), shadow);
            return;
        }
        p.save();
        p.setPen(highlight);
        p.setBrush(Qt::NoBrush);
        // One pixel is taken off each size so the outline stays inside r.
        p.drawRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
        p.restore();
    };
    auto itemEdge = [&](const WRect& r, int edge, int flags) {
        if (xp)
            xpFrame(r);
        else
            drawEdge(p, r, edge, flags);
    };

    if (record.separator) {
        // 6. Separator: an etched line, or a thin shadow line right of the XP strip.
        WRect L = R;
        // Centres a 2-pixel band: with R.top 1 and R.bottom 8, L runs from 3 to 5, inset 12 pixels
        // each side.
        L.top = R.top + (R.bottom - R.top - 2) / 2;
        L.bottom = L.top + 2;
        L.left += 12;
        L.right -= 12;
        if (xp) {
            const int top = L.top + 1;
            // Equal top and bottom send xpFrame into its line case. The line starts 4 pixels past
            // the strip and ends at L.right + 20, which is 8 short of R.right.
            xpFrame(WRect{itemHeight + 8 + 4, top, L.right + 20, top});
        } else {
            drawEdge(p, L, BDR_SUNKENOUTER, BF_TOP | BF_BOTTOM);
        }
    } else {
        // 7. Icon box, highlight, check mark or icon, caption and shortcut.
        const long iconIndex = o.iconIndexOrNone(record.caption);
        const QImage icon = (iconIndex > -1 && o.m_list) ? o.m_list->Image(iconIndex) : QImage();
        // B is the icon box width, item height + 1, when there is a check or icon; otherwise 0, so
        // the highlight starts at the left edge.
        const int B = (checked || iconIndex > -1) ? R.bottom - R.top + 1 : 0;
        if (selected && !disabled) {
            // Style 1 is a solid highlight band from B that is 4 + height - 3 wide, then a
            // gradient from highlight to menu background. Style 2 fills nothing here and gets a
            // raised edge at the end. Any other style gets the XP blend with frame, or a solid
            // fill from B.
            if (style == 1) {
                const WRect solid{B, R.top, B + 4 + R.bottom - R.top - 3, R.bottom};
                fill(p, solid, highlight);
                GradientFillRect(p, WRect{solid.right, R.top, R.right, R.bottom}.q(), highlight, OleColor::toQColorOrBlack(menuBack),
                                 false);
            } else if (style != 2) {
                if (xp) {
                    const WRect r{R.left + 1, R.top, R.right - 2, R.bottom};
                    if (IsHighColour(false))
                        fill(p, r, rgbColour(BlendColor(OleColor::Highlight, menuBack, 80)));
                    else
                        dotted(r);
                    xpFrame(r);
                } else {
                    fill(p, WRect{B, R.top, R.right, R.bottom}, highlight);
                }
            }
        }
        text = disabled ? hilite3D : (selected ? active : inactive);

        WRect K = style == 2 ? R.shrunk(2, 2) : WRect{R.left + 1, R.top, R.right, R.bottom};
        // Makes K square. Its width equals the height of R, or of R shrunk by 2 in style 2.
        K.right = K.left + (K.bottom - K.top) - 1;
        auto iconAt = [&](int x, int y, bool embossed) {
            if (icon.isNull())
                return;
            if (embossed)
                DrawState::embossed(p, QPoint(x, y), icon, hilite3D, shadow);
            else
                p.drawImage(QPoint(x, y), icon);
        };
        // Centres the icon using K's inclusive width and height.
        const int ix = K.left + ((K.right - K.left + 1) - iconSize) / 2;
        const int iy = K.top + ((K.bottom - K.top + 1) - iconSize) / 2;

        // An unselected check box is tinted: in XP, 40/255 highlight over the strip colour; on
        // high colour, a lightened background; otherwise dotted. A selected one gets an even
        // highlight blend, and only in XP.
        if (checked) {
            if (!selected) {
                if (xp) {
                    const quint32 tint = BlendColor(OleColor::Highlight,
                                                    BlendColor(menuBack, OleColor::ButtonFace, 128), 40);
                    fill(p, K.shrunk(1, 1), rgbColour(tint));
                } else if (IsHighColour(false)) {
                    fill(p, K, rgbColour(LightenColor(menuBack)));
                } else {
                    o.m_dotted.Rectangle(p, K.left, K.top, K.width(), K.height(), 1, cDottedBrush::PATCOPY, true,
                                         menuBack, OleColor::ButtonHighlight);
                }
                if (disabled)
                    text = hilite3D;
            } else if (xp) {
                fill(p, K.shrunk(1, 1), rgbColour(BlendColor(OleColor::Highlight, menuBack, 128)));
            }
            if (!disabled)
                text = selected ? active : inactive;
            if (xp)
                xpFrame(K.shrunk(1, 1));
            else
                drawEdge(p, K, BDR_SUNKENOUTER, BF_RECT);
            if (iconIndex > -1) {
                iconAt(ix, iy, disabled);
            } else {
                // While selected, the glyph is drawn in the inactive colour; the text colour is
                // set back to active afterwards for the caption.
                if (selected)
                    text = inactive;
                // Converts points to pixels at the buffer's DPI: 10 pt at 96 dpi gives 13.3 px, so
                // the tick has k = 1 and the radio dot is 5 pixels.
                const double pixels = o.m_symbolPointSize * p.device()->logicalDpiY() / 72.0;
                if (!disabled) {
                    drawGlyph(p, K, radio, pixels, text);
                } else if (xp) {
                    drawGlyph(p, K, radio, pixels, shadow);
                } else {
                    drawGlyph(p, WRect{K.left + 1, K.top + 1, K.right + 1, K.bottom + 1}, radio, pixels, hilite3D);
                    drawGlyph(p, K, radio, pixels, shadow);
                }
                if (selected)
                    text = active;
            }
        } else if (iconIndex > -1) {
            if (selected && !disabled && style != 2 && !xp)
                itemEdge(K, BDR_RAISEDINNER, BF_RECT);
            const int x = style == 2 ? ix + 2 : ix;
            if (disabled) {
                iconAt(x, iy, true);
            } else if (!xp) {
                iconAt(x, iy, false);
            } else if (selected) {
                if (!icon.isNull())
                    DrawState::mono(p, QPoint(x + 1, iy + 1), icon, shadow);
                iconAt(x - 1, iy - 1, false);
            } else {
                iconAt(x, iy, false);
            }
        }
        // Style 2 keeps the caption in the inactive colour even when the item is selected.
        if (style == 2 && !disabled)
            text = inactive;

        WRect T = R;
        // The caption starts past the icon box at item height + 3, 4 pixels more in XP. The
        // shortcut follows captionWidth + 8 further right.
        T.left = R.bottom - R.top + 3 + (xp ? 4 : 0);
        drawText(record.caption, T, Qt::AlignLeft | Qt::AlignVCenter, disabled);
        if (!record.shortcut.isEmpty()) {
            T.left += record.captionWidth + 8;
            drawText(record.shortcut, T, Qt::AlignLeft | Qt::AlignVCenter, disabled);
        }
        if (option.menuItemType == QStyleOptionMenuItem::SubMenu) {
            if (!disabled) {
                drawArrow(p, R, text);
            } else if (xp) {
                drawArrow(p, R, shadow);
            } else {
                drawArrow(p, WRect{R.left + 1, R.top + 1, R.right + 1, R.bottom + 1}, hilite3D);
                drawArrow(p, R, shadow);
            }
        }
        // Drawn last, so the style 2 raised edge lies over the text, inset 2 pixels on the left
        // and right.
        if (selected && style == 2 && !disabled)
            itemEdge(WRect{R.left + 2, R.top, R.right - 2, R.bottom}, BDR_RAISEDINNER, BF_RECT);
    }

    // 8. One copy to the menu.
    p.end();
    target->drawImage(option.rect.topLeft(), *buffer, QRect(0, 0, w + 1, h + 1));
}

// Paints bands from the far end toward the start. The colour for each band is computed after the
// band before it, moving toward the left colour by (size - i) / size. Bands are at least 3 pixels
// wide, or size / 255. For width 30, the bands at 27 and 24 both use the right colour, and the
// band at 0 is 80% of the way to the left colour. A rectangle that is empty across the gradient
// draws nothing.
void IconMenuStyle::GradientFillRect(QPainter& painter, const QRect& rect, const QColor& left, const QColor& right,
                                     bool vertical)
{
    const int size = vertical ? rect.height() : rect.width();
    if (size <= 0 || (vertical ? rect.width() : rect.height()) <= 0)
        return;
    const int step = qMax(size / 255, 3);
    const int start[3] = {right.red(), right.green(), right.blue()};
    const int delta[3] = {left.red() - right.red(), left.green() - right.green(), left.blue() - right.blue()};
    QColor current = right;
    for (int i = size; i >= 0; i -= step) {
        const int from = qMax(0, i - step);
        if (i > from) {
            if (vertical)
                painter.fillRect(QRect(rect.left(), rect.top() + from, rect.width(), i - from), current);
            else
                painter.fillRect(QRect(rect.left() + from, rect.top(), i - from, rect.height()), current);
        }
        const double fraction = double(size - i) / size;
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = qBound(0, int(std::nearbyint(start[k] + fraction * delta[k])), 255);
        current = QColor(c[0], c[1], c[2]);
    }
}

// Splits the destination into pieces, each paired with its start in the wrapped source. mod keeps
// negative positions in range. For a 10 x 10 source, width 25, height 5 and yOffset 37, the first
// row starts at source row 7 and is 3 high, with columns 10, 10 and 5 wide. The second row starts
// at source row 0 and is 2 high. Non-positive sizes give no pieces.
QList<std::pair<QRect, QPoint>> IconMenuStyle::TilePieces(int x, int y, int width, int height, int sourceWidth,
                                                          int sourceHeight, int yOffset)
{
    QList<std::pair<QRect, QPoint>> pieces;
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0)
        return pieces;
    auto mod = [](int a, int b) { return ((a % b) + b) % b; };
    int sourceRow = mod(y + yOffset, sourceHeight);
    for (int row = y; row < y + height;) {
        const int rowHeight = qMin(sourceHeight - sourceRow, y + height - row);
        int sourceColumn = mod(x, sourceWidth);
        for (int column = x; column < x + width;) {
            const int columnWidth = qMin(sourceWidth - sourceColumn, x + width - column);
            pieces.append({QRect(column, row, columnWidth, rowHeight), QPoint(sourceColumn, sourceRow)});
            column += columnWidth;
            sourceColumn = 0;
        }
        row += rowHeight;
        sourceRow = 0;
    }
    return pieces;
}

void IconMenuStyle::TileBackground(QPainter& painter, int x, int y, int width, int height, const QImage& source,
                                   int sourceWidth, int sourceHeight, int yOffset)
{
    for (const auto& [dest, from] : TilePieces(x, y, width, height, sourceWidth, sourceHeight, yOffset))
        painter.drawImage(dest.topLeft(), source, QRect(from, dest.size()));
}

// Both colours go through TranslateColor, and a negative result counts as black. Each channel is
// a·alpha/255 + b·(255 - alpha)/255, so alpha 128 with 255 and 0 gives 128.
quint32 IconMenuStyle::BlendColor(quint32 a, quint32 b, int alpha)
{
    const qint32 ca = OleColor::TranslateColor(a);
    const qint32 cb = OleColor::TranslateColor(b);
    const quint32 ra = ca < 0 ? 0 : quint32(ca);
    const quint32 rb = cb < 0 ? 0 : quint32(cb);
    quint32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double va = (ra >> shift) & 0xFF;
        const double vb = (rb >> shift) & 0xFF;
        const int v = int(std::nearbyint(va * alpha / 255.0 + vb * (255 - alpha) / 255.0));
        out |= quint32(qBound(0, v, 255)) << shift;
    }
    return out;
}

// l and s are 0 to 1, and h is in sixths of a turn; it can be negative, such as -0.5 when red
// leads and blue exceeds green. Greys give h = s = 0. Pure red (0x0000FF) gives l = 0.5, s = 1 and
// h = 0.
void IconMenuStyle::RGBToHLS(quint32 rgb, float& h, float& l, float& s)
{
    const float r = float(rgb & 0xFF) / 255.0f;
    const float g = float((rgb >> 8) & 0xFF) / 255.0f;
    const float b = float((rgb >> 16) & 0xFF) / 255.0f;
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    l = (mx + mn) / 2.0f;
    if (mx == mn) {
        s = 0;
        h = 0;
        return;
    }
    const float d = mx - mn;
    s = l <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
}

namespace {
float hueChannel(float n1, float n2, float hue)
{
    // Wraps the hue into 0 to 6, then ramps up from n1 to n2 over 0 to 1, holds n2 to 3, ramps
    // back down by 4, and gives n1 after that.
    if (hue < 0)
        hue += 6;
    if (hue > 6)
        hue -= 6;
    if (hue < 1)
        return n1 + (n2 - n1) * hue;
    if (hue < 3)
        return n2;
    if (hue < 4)
        return n1 + (n2 - n1) * (4 - hue);
    return n1;
}
}

quint32 IconMenuStyle::HLSToRGB(float h, float l, float s)
{
    float r;
    float g;
    float b;
    // Zero saturation is a grey at lightness l. Otherwise the channels are read at hue offsets of
    // +2, 0 and -2 sixths, and packed with red in the low byte.
    if (s == 0) {
        r = g = b = l;
    } else {
        const float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
        const float m1 = 2 * l - m2;
        r = hueChannel(m1, m2, h + 2);
        g = hueChannel(m1, m2, h);
        b = hueChannel(m1, m2, h - 2);
    }
    auto to8 = [](float v) { return quint32(qBound(0, int(std::nearbyint(v * 255.0f)), 255)); };
    return to8(r) | (to8(g) << 8) | (to8(b) << 16);
}

// Raises lightness by 20%, capped at 1: 0.5 becomes 0.6. Near-white (above 0.99) is darkened to
// 80% instead, so the result still differs from the input. The last input and output are cached
// and keyed by the translated RGB.
quint32 IconMenuStyle::LightenColor(quint32 colour) const
{
    const qint32 translated = OleColor::TranslateColor(colour);
    const quint32 rgb = translated < 0 ? 0 : quint32(translated);
    if (m_lightenValid && rgb == m_lightenIn)
        return m_lightenOut;
    float h;
    float l;
    float s;
    RGBToHLS(rgb, h, l, s);
    l = l > 0.99f ? l * 0.8f : qMin(l * 1.2f, 1.0f);
    m_lightenIn = rgb;
    m_lightenOut = HLSToRGB(h, l, s);
    m_lightenValid = true;
    return m_lightenOut;
}

// m_depth of 0 means not yet known; an override above 0 takes precedence. With no primary screen
// the depth stays 0, so the answer is false and the next call asks again. Only depths above 8 bits
// count as high colour.
bool IconMenuStyle::IsHighColour(bool recheck) const
{
    if (recheck)
        m_depth = 0;
    if (m_depth == 0) {
        if (m_depthOverride > 0) {
            m_depth = m_depthOverride;
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            m_depth = screen->depth();
        }
    }
    return m_depth > 8;
}

void IconMenuStyle::SetDisplayDepth(int bits)
{
    m_depthOverride = bits;
    // Clearing the cache makes the next IsHighColour use the new override. Bits of 0 or less
    // return to the screen's depth.
    m_depth = 0;
}
