#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// envprint's own pictures: the splash background, the logo and the window icon.
namespace Artwork {
QIcon windowIcon();
// An SVG of the set ("splash", "logo", "appicon") rendered at size.
QPixmap picture(const QString& name, const QSize& size);
// The product title shown in captions, the tray and the about box.
QString productTitle();
}
