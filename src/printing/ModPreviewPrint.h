#pragma once
#include "EnvelopeFieldMap.h"
#include "FieldLayout.h"

#include <QString>

#include <array>

class QWidget;

// What every print job and preview page reads afresh: the sender block, the paper offsets of
// the current kind, the pitch of the insured-amount boxes and the layout.
struct PrintSettings {
    // 0 address, 1 company, 2 name, 3 postal code, 4 telephone; all "" without a sender row.
    std::array<QString, 6> Sender;
    // PaperSetting Top and Left of the kind's layout file, millimetres; 0 when not a number.
    double TopOffset = 0.0;
    double LeftOffset = 0.0;
    // option.ini font/txtpricespace, millimetres; the shipped 7 when missing or not a number.
    int PricePitch = 7;
    FieldLayout Layout;
};

namespace ModPreviewPrint {
// The pitch of the amount boxes when option.ini has none.
constexpr int DefaultPricePitch = 7;

// Reads the settings of ModMain's CurrentKind; each item on its own, so one that is missing or
// bad leaves the others intact.
PrintSettings LoadPrintSettings();

// A context for drawing rows of the current job with these settings (kind, extras, offsets).
RenderContext MakeRenderContext(const PrintSettings& settings);

// Prints rows 0..PrintCount-1 of ModMain's PrintJob, one envelope a page, on the current
// printer with the paper and orientation the kind needs. True when the job was handed to the
// printer (or the PDF written); false when nothing was printed: no rows, no printer
// ("没有正确安装打印机"), a cancelled PDF file name, or a job that could not start or finish.
bool PrintEnvelopes(QWidget* parent = nullptr);
}
