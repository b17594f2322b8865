#include "PageSetup.h"

namespace {
struct Adjust {
    double top1, left1;
    double top2, left2;
    std::optional<double> edge;
};
// EMS, C4, C5, ZL, DL, B6; millimetres.
const Adjust kAdjust[6] = {
    {0, 0, 87, 0, std::nullopt},
    {0, 0, 10, -4, 300}, // C4: always printed as in landscape
    {-8, -6, 48, -4, 210},
    {0, 0, 98, 0, 210},
    {0, 0, 106, 0, 200},
    {0, 0, 81, 0, 160},
};
} // namespace

PageSetup computePageSetup(int kind, int orientation, bool isNT)
{
    PageSetup s;
    if ((orientation != 1 && orientation != 2) || kind < 0 || kind > 5)
        return s;
    const Adjust& a = kAdjust[kind];
    // A C4 envelope (324 mm wide) does not fit the portrait custom form (229 mm): always landscape.
    if (kind == 1)
        orientation = 2;
    const bool ownForm = kind >= 1 && kind <= 4;
    const PaperChoice form = isNT ? PaperChoice::CustomForm : PaperChoice::UserSize;
    if (orientation == 1) {
        s.orientation = QPageLayout::Portrait;
        s.paper = ownForm ? form : PaperChoice::A4;
        s.dTop = a.top1;
        s.dLeft = a.left1;
        s.rightEdge = a.edge;
    } else {
        s.orientation = QPageLayout::Landscape;
        s.paper = kind == 1 ? form : PaperChoice::A4;
        s.dTop = a.top2;
        s.dLeft = a.left2;
        s.rightEdge = a.edge;
    }
    return s;
}
