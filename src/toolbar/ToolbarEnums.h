/*
 * Names for the toolbar's button kind, layout, caption placement, label options, appearance,
 * border and back style. Each name's number is the value written out as it stands, so renumbering
 * one changes how stored toolbars read back.
 */
#pragma once

// Enumerations of the toolbar control; the values are the saved ones.
enum ButtonStyleEnum { tbbsPlaceholder = 0, tbbsButton = 1, tbbsSeparator = 2 };
enum ToolbarStyleEnum { tbtsVariable = 0, tbtsFixed = 1 };
enum CaptionAlignmentEnum {
    ifcaCaptionOnTop = 0,
    ifcaCaptionOnBottom = 1,
    ifcaCaptionOnLeft = 2,
    ifcaCaptionOnRight = 3
};
enum CaptionOptionsEnum { iftoNoLabels = 0, iftoShowLabels = 1, iftoSelectedLabels = 2 };
enum AppearanceEnum { ifcaStandard = 0, ifcaFlat = 1 };
enum BorderStyleEnum {
    tbbsNone = 0,
    tbbsInset = 1,
    tbbsRaised = 2,
    tbbsFrame = 3,
    tbbsInsetButton = 4,
    tbbsRaisedButton = 5
};
enum BackStyleEnum { tbbkTransparent = 0, tbbkOpaque = 1 };
