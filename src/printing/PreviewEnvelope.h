#pragma once
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class PrintTarget;
class QWidget;

// The page counter and the page buttons after a page was drawn.
struct PageInfo {
    QString caption;        // "第n页,共m页"
    bool prevEnabled = false;
    bool nextEnabled = false;
    bool drawn = false;     // false: no such page (empty job), nothing drawn
};

namespace PreviewEnvelope {
// Fixed offsets of the preview, millimetres; they stand in for the paper offsets.
struct Offsets {
    double top = 0.0;
    double left = 0.0;
    std::optional<double> rightEdge; // nullopt: no right-aligned field on this kind
};
Offsets previewOffsets(int kind);

// The nominal canvas of a kind in twips (EMS 11800 x 7144 ... B6 9979 x 7787); invalid outside 0..5.
QSize canvasTwips(int kind);
// The same in pixels at 15 twips a pixel (96 dpi).
QSize canvasPixels(int kind);

// The page counter and the buttons for page of count.
PageInfo pageInfo(int page, int count);

// The picture of the blank envelope of kind (pic/<code>.jpg); a null image when missing or
// unreadable.
QImage envelopePicture(int kind);

// Draws job row page-1 of ModMain's PrintJob on target, for the CurrentKind: the settings are
// read afresh, the fields placed with the preview's offsets and edges, then the red note at the
// foot of a canvas canvasHeightTwips high. Before the fields, background receives the
// envelope picture; without one "没有当前信封的图片" is shown and drawing goes on. A field
// whose layout cells cannot be used is left out. An empty job or a page outside the job draws
// nothing.
PageInfo draw(PrintTarget& target, int page, double canvasHeightTwips, QWidget* parent = nullptr,
              const std::function<void(const QImage&)>& background = {});

// The page as the preview window shows it: a 96-dpi picture of the kind's canvas size with the
// envelope picture unscaled at its corner.
QImage render(int page, QWidget* parent, PageInfo* info = nullptr);

// The note under every preview.
QString NoteText();
}
