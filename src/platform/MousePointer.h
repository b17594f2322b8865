#pragma once
#include <Qt>

#include <optional>

class QImage;
class QWidget;

// The MousePointer numbers of the controls (0 default, 1 arrow ... 15 size-all, 99 custom).
namespace MousePointer {
// The cursor of a pointer number; nullopt for the default (0), custom (99) and unknown numbers.
std::optional<Qt::CursorShape> shape(int pointer);
// Gives the widget the cursor of the pointer number; 99 with a picture uses the picture.
void apply(QWidget* widget, int pointer, const QImage& customIcon);
}
