/*
 * Builds the fixed-size path window that the restore and backup commands use. It has a path box, a
 * browse button on the same row, and OK and Cancel aligned right at the bottom. Only Cancel is
 * connected here, to reject(). Subclasses wire the browse and OK buttons through the public
 * members.
 */
#include "PathDialog.h"

#include "Artwork.h"
#include "controls/FlatButton.h"
#include "platform/Twips.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
FlatButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = FlatButton::create(parent, name, caption);
    // All three buttons share one size, given in twips.
    b->setFixedSize(Twips::px(1095), Twips::px(375));
    return b;
}
}

PathDialog::PathDialog(QWidget* parent, const QString& objectName, const QString& caption,
                       const QString& initialPath)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowIcon(Artwork::windowIcon());
    // Removes the title bar's help button, which this dialog does not use.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(Twips::px(5640), Twips::px(1560));
    setFont(QFont(QStringLiteral("宋体"), 9));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // The path is shown with the platform's separators; on Windows, forward slashes appear as
    // backslashes.
    Text1->setText(QDir::toNativeSeparators(initialPath));
    ctBtnBrown = makeButton(this, "ctBtnBrown", QStringLiteral("浏览..."));
    ctBtnOK = makeButton(this, "ctBtnOK", QStringLiteral("确定"));
    ctBtnCancel = makeButton(this, "ctBtnCancel", QStringLiteral("取消"));
    // As the default button, OK answers Enter pressed in the path box.
    ctBtnOK->setDefault(true);
    ctBtnCancel->setCancel(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 14, 12, 10);
    auto* row = new QHBoxLayout();
    // Stretch factor 1 gives the path box all the row width that the browse button leaves.
    row->addWidget(Text1, 1);
    row->addWidget(ctBtnBrown);
    outer->addLayout(row);
    // The stretch pushes the OK and Cancel row to the bottom edge.
    outer->addStretch();
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ctBtnOK);
    buttons->addWidget(ctBtnCancel);
    outer->addLayout(buttons);
    connect(ctBtnCancel, &FlatButton::Click, this, &QDialog::reject);
}
