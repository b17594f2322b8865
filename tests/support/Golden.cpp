/*
 * Compares a rendered image with its golden PNG, or writes it as the new golden, and returns the
 * difference as text.
 */
#include "Golden.h"

#include <QDir>

std::string compareWithGolden(const QImage& image, const QString& name, const QRegion& ignore)
{
    const QString path = QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/golden/") + name + QStringLiteral(".png");
    // Both images go to RGB32, so a difference in format alone never counts.
    const QImage shown = image.convertToFormat(QImage::Format_RGB32);
    // Any non-empty value switches to writing, and the image is not compared at all.
    if (!qEnvironmentVariableIsEmpty("ENVPRINT_WRITE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(ENVPRINT_SOURCE_DIR "/tests/data/golden"));
        return shown.save(path) ? std::string() : (QStringLiteral("cannot write ") + path).toStdString();
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (golden.isNull())
        return (QStringLiteral("no golden image ") + path).toStdString();
    // A size mismatch is reported before the pixel loop, which needs equal sizes.
    if (golden.size() != shown.size())
        return QStringLiteral("size %1x%2, golden %3x%4")
            .arg(shown.width()).arg(shown.height()).arg(golden.width()).arg(golden.height()).toStdString();
    int differing = 0;
    QString first;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (ignore.contains(QPoint(x, y)))
                continue;
            // Masking drops alpha, so only RGB is compared.
            const QRgb a = shown.pixel(x, y) & 0xFFFFFF, b = golden.pixel(x, y) & 0xFFFFFF;
            if (a == b)
                continue;
            // Every differing pixel is counted, but only the first is described, in six hex
            // digits.
            if (differing++ == 0)
                first = QStringLiteral("(%1,%2) is %3, golden %4").arg(x).arg(y).arg(a, 6, 16, QLatin1Char('0')).arg(b, 6, 16, QLatin1Char('0'));
        }
    }
    return differing == 0 ? std::string() : QStringLiteral("%1 pixels differ, first %2").arg(differing).arg(first).toStdString();
}
