#pragma once
#include "InfoDialog.h"

class QLabel;

// The about box: product name, running version and the project's contacts.
class FrmAbout : public InfoDialog {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget* parent = nullptr);

    // "版本：" followed by the version as the programs write it.
    static QString versionLabel(int major, int minor, int revision);

    // Lets the hyperlink labels open a fresh about box (call once at start-up).
    static void installAboutHandler();

private:
    QLabel* Label3 = nullptr;
};
