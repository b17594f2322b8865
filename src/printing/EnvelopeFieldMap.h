#pragma once
#include "FieldLayout.h"
#include "PrintField.h"

#include <QString>
#include <QStringList>

#include <array>

class PrintTarget;

// What one envelope is drawn from, besides the job row: the layout, the sender block and
// the express-mail extras, with the offsets and right edge of the surface drawn on.
struct RenderContext {
    int kind = 0;
    FieldLayout layout;
    // 0 address, 1 company, 2 name, 3 postal code, 4 telephone; 5 unused.
    std::array<QString, 6> sender;
    std::array<QString, 13> emsExtra;
    int pricePitch = 0;
    double leftOffset = 0.0;
    double topOffset = 0.0;
    // Millimetres from the surface's left edge for right-aligned sender fields; 0 none.
    double rightEdge = 0.0;
    // The preview: no 100-twip line step between wrapped lines.
    bool preview = false;
};

// Draws every field of one job row (company, name, title, telephone, postal code, address,
// city) in the fixed order of the kind's layout. A field whose cells cannot be used is left out;
// the others are drawn.
void renderEnvelope(const RenderContext& ctx, const QStringList& row, PrintTarget& target);
// The same with the layout's cells read beforehand (ReadFieldCells of ctx.layout), as a job
// that draws many rows does.
void renderEnvelope(const RenderContext& ctx, const QStringList& row, PrintTarget& target,
                    const QList<FieldCells>& cells);
// Every field's cells of layout, read as values.
QList<FieldCells> ReadFieldCells(const FieldLayout& layout);
