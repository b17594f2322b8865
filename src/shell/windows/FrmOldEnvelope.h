#pragma once
#include <QDialog>

// The table of old standard envelope names and the kinds that print them.
class FrmOldEnvelope : public QDialog {
    Q_OBJECT
public:
    explicit FrmOldEnvelope(QWidget* parent = nullptr);
};
