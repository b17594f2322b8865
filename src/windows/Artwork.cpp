/*
 * Renders the bundled SVG art into pixmaps and icons, registering the art resources once on first
 * use.
 */
#include "Artwork.h"

#include <QPainter>
#include <QSvgRenderer>

static void loadArtResources()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(art);
        done = true;
    }
}

QPixmap Artwork::picture(const QString& name, const QSize& size)
{
    loadArtResources();
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/art/%1.svg").arg(name));
    // A name with no SVG in the set gives a fully transparent pixmap of the asked size.
    if (svg.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
    }
    return pm;
}

QIcon Artwork::windowIcon()
{
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64})
        icon.addPixmap(picture(QStringLiteral("appicon"), QSize(s, s)));
    return icon;
}

QString Artwork::productTitle()
{
    return QStringLiteral("函印坊标准版");
}
