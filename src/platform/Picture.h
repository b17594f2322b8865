#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

// A picture as controls hold it: nothing, an empty picture object, a bitmap or an icon.
// Nothing and an empty picture are told apart (a property set to an empty picture is "set").
class Picture {
public:
    enum class Kind { Nothing, Empty, Bitmap, Icon };

    Picture() = default;
    static Picture empty() { Picture p; p.m_kind = Kind::Empty; return p; }
    static Picture bitmap(const QImage& image);
    static Picture icon(const QImage& image);
    // A bitmap read from a scalable file (SVG) that keeps the file, so that imageAt can draw it
    // sharp at any device-pixel ratio.
    static Picture scalableBitmap(const QImage& image, const QByteArray& source);
    // Loads a file: .ico and .cur become icons, everything else a bitmap; Nothing on failure.
    static Picture fromFile(const QString& path);

    Kind kind() const { return m_kind; }
    bool isNothing() const { return m_kind == Kind::Nothing; }
    // Holds pixels (a bitmap or an icon with an image).
    bool hasImage() const { return (m_kind == Kind::Bitmap || m_kind == Kind::Icon) && !m_image.isNull(); }
    bool isIcon() const { return m_kind == Kind::Icon; }
    const QImage& image() const { return m_image; }
    QSize size() const { return m_image.size(); }
    // The pixels for a surface of `ratio` device pixels per pixel: a scalable picture drawn
    // afresh at size() x ratio, carrying the ratio; any other picture its image.
    QImage imageAt(qreal ratio) const;

    // Sizes in HIMETRIC (0.01 mm), as picture objects report them, at the given dpi.
    static int pixelsToHimetric(int pixels, double dpi = 96.0);
    static int himetricToPixels(int himetric, double dpi = 96.0);

    bool operator==(const Picture& other) const;

private:
    Kind m_kind = Kind::Nothing;
    QImage m_image;
    QByteArray m_scalable;
    mutable QImage m_drawnAt; // the last imageAt of a scalable picture
};
