/*
 * Maps the controls' pointer numbers to Qt cursor shapes and puts the result on a widget; apply
 * uses shape for every number except a 99 that comes with a picture.
 */
#include "MousePointer.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

std::optional<Qt::CursorShape> MousePointer::shape(int pointer)
{
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 4: return Qt::ArrowCursor; // the icon pointer has no counterpart
    case 5: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 15: return Qt::SizeAllCursor;
    default: return std::nullopt;
    }
}

void MousePointer::apply(QWidget* widget, int pointer, const QImage& customIcon)
{
    if (!widget)
        return;
    // A 99 without a picture, like 0 and unknown numbers, gets nullopt from shape, so unsetCursor
    // lets the widget show its parent's cursor.
    if (pointer == 99 && !customIcon.isNull())
        widget->setCursor(QCursor(QPixmap::fromImage(customIcon)));
    else if (auto s = shape(pointer))
        widget->setCursor(*s);
    else
        widget->unsetCursor();
}
