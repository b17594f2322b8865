/*
 * Shared helpers and a fixture for the toolbar tests. They cover colour conversion, a toolbar set
 * up the way the main window reads it, a fixed palette and a test picture. ToolbarTest::make
 * builds a fresh toolbar that paints with that palette and records the name from every later
 * propertyChanged signal in notices. Pixel checks go through at, which reads the toolbar's surface
 * without alpha. Those readings are compared with back(), high() and the other palette helpers.
 */
#pragma once
#include "toolbar/ovkToolbar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include <memory>
#include <ostream>

// These PrintTo overloads sit in Qt's namespace so that googletest finds them by argument lookup
// and prints QString and QStringList values readably in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

// OLE form of an RGB colour.
inline quint32 ole(int r, int g, int b)
{
    // Red goes in the low byte and blue in the third byte, so ole(200, 200, 200) gives 0xC8C8C8.
    return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16);
}

inline QRgb px(const QImage& img, int x, int y)
{
    // Masking off the alpha byte lets a surface pixel compare equal to rgb() whatever alpha the
    // image stores.
    return img.pixel(x, y) & 0xFFFFFF;
}

inline QRgb rgb(int r, int g, int b)
{
    return qRgb(r, g, b) & 0xFFFFFF;
}

// A toolbar as the main window lays it (top-aligned, 900 pixels wide) read from a saved set.
inline ovkToolbar* mainWindowToolbar(QWidget& host, const PropertyBag& bag)
{
    host.resize(900, 40);
    auto* t = new ovkToolbar(&host);
    // The alignment is set before ReadProperties, so the saved set is read into a toolbar that is
    // already aligned.
    t->SetAlign(1);
    t->resize(900, 30);
    t->ReadProperties(bag);
    return t;
}

// Fixed colours, so pixels do not depend on the style's palette.
constexpr int kBack[] = {200, 200, 200};
constexpr int kHigh[] = {255, 255, 255};
constexpr int kShadow[] = {128, 128, 128};
constexpr int kHighDark[] = {220, 220, 220};
constexpr int kShadowDark[] = {0, 0, 0};

// A 16 x 16 red picture with a magenta border.
inline QImage testPicture()
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

class ToolbarTest : public ::testing::Test {
protected:
    std::unique_ptr<ovkToolbar> tb;
    QStringList notices;

    ovkToolbar& make(int w, int h)
    {
        // Assigning tb destroys the toolbar from any earlier make call in the same test, so a
        // reference returned earlier must not be used after the next call.
        tb = std::make_unique<ovkToolbar>();
        tb->resize(w, h);
        tb->InitProperties();
        // With Redraw off, the five colour setters below do not paint, and the single Refresh
        // paints once with all of them in place.
        tb->Redraw = false;
        tb->SetBackColor(ole(kBack[0], kBack[1], kBack[2]));
        tb->SetHighlightColor(ole(kHigh[0], kHigh[1], kHigh[2]));
        tb->SetShadowColor(ole(kShadow[0], kShadow[1], kShadow[2]));
        tb->SetHighlightDarkColor(ole(kHighDark[0], kHighDark[1], kHighDark[2]));
        tb->SetShadowDarkColor(ole(kShadowDark[0], kShadowDark[1], kShadowDark[2]));
        tb->SetTextColor(ole(0, 0, 128));
        tb->Redraw = true;
        tb->Refresh();
        // The connection is made after setup, so notices holds no names from the setup's own
        // property changes.
        QObject::connect(tb.get(), &ovkToolbar::propertyChanged, [this](const QString& n) { notices << n; });
        return *tb;
    }
    // Reads the current surface, which is only up to date after a paint: either a Refresh with
    // Redraw on, or a setter that repaints.
    QRgb at(int x, int y) const { return px(tb->surface(), x, y); }
    static QRgb back() { return rgb(kBack[0], kBack[1], kBack[2]); }
    static QRgb high() { return rgb(kHigh[0], kHigh[1], kHigh[2]); }
    static QRgb shadow() { return rgb(kShadow[0], kShadow[1], kShadow[2]); }
    static QRgb highDark() { return rgb(kHighDark[0], kHighDark[1], kHighDark[2]); }
    static QRgb shadowDark() { return rgb(kShadowDark[0], kShadowDark[1], kShadowDark[2]); }
};
