#pragma once
#include "InfoDialog.h"

// The table of old standard envelope names and the kinds that print them.
class FrmOldEnvelope : public InfoDialog {
    Q_OBJECT
public:
    explicit FrmOldEnvelope(QWidget* parent = nullptr);
};
