#pragma once
#include <QImage>
#include <QRegion>
#include <QString>

#include <string>

// Compares a rendered image with tests/data/golden/<name>.png, pixel by pixel (RGB), leaving
// out the pixels in `ignore` (text, whose pixels depend on the installed fonts). With
// ENVPRINT_WRITE_GOLDEN set the image is written as the new golden instead. Returns an empty
// string when they match, else what differs.
std::string compareWithGolden(const QImage& image, const QString& name, const QRegion& ignore = QRegion());

// A 16 x 16 picture of many colours, a magenta frame and a transparent corner: every pixel
// rule of the picture effects (dark or light, mask colour, transparency) meets some pixel.
inline QImage goldenPicture()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.setPixel(x, y, qRgba(x * 17, y * 17, (x * 7 + y * 11) % 256, 255));
    for (int i = 0; i < 16; ++i) {
        img.setPixel(i, 0, qRgb(255, 0, 255));
        img.setPixel(0, i, qRgb(255, 0, 255));
    }
    for (int y = 12; y < 16; ++y)
        for (int x = 12; x < 16; ++x)
            img.setPixel(x, y, qRgba(0, 0, 0, (x - 12) * 80));
    img.setPixel(5, 5, qRgb(255, 100, 0)); // dark by the mean, light by the luminance
    img.setPixel(6, 5, qRgb(127, 127, 128));
    return img;
}
