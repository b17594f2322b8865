#include "../platform/Files.h"
#include "../shell/Own.h"
#include "Own.h"
#include <QString>
#include <QImage>
#include <QAction>
#include <qaction.h>
#include <QtGui/QPixmap>
