#pragma once
#include <QPageLayout>

#include <optional>

// The paper an envelope kind is printed on, by orientation setting and kind.
enum class PaperChoice {
    Unchanged,   // the orientation setting is neither 1 nor 2: nothing is set
    A4,
    CustomForm,  // the form "自定义纸张", 229.1 x 324.1 mm
    UserSize,    // a size of 12984 x 18371 twips, where no forms exist
};

struct PageSetup {
    PaperChoice paper = PaperChoice::Unchanged;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Millimetres added to the stored offsets.
    double dTop = 0.0;
    double dLeft = 0.0;
    // The right edge for right-aligned sender fields; nullopt leaves it as it was.
    std::optional<double> rightEdge;
};

// orientation 1 portrait, 2 landscape; kind 0..5. isNT: the printer takes named forms.
PageSetup computePageSetup(int kind, int orientation, bool isNT = true);
