/*
 * Edits the image size and colour depth of the first selected image list. SelectionChanged fills
 * the two size boxes and the depth combo from the list; the size buttons and the combo only fill
 * the page and mark it changed, after asking first when the list already holds images.
 * ApplyChanges checks and confirms the values, writes them to the list and, when size or depth
 * really changed, rebuilds the list from a byte snapshot of itself. m_lastDepthRow holds the last
 * depth row the user accepted, so a declined choice can be put back.
 */
#include "ppgControl.h"

#include "KeyRule.h"
#include "mSaveIcon.h"
#include "orbxImageList.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct Depth {
    const char* text;
    int value;
};
// Each row's value is stored as the combo item's data, which depthChosen compares and ApplyChanges
// writes to the list.
constexpr Depth kDepths[] = {
    {"(Default)", 0}, {"16 colour (4 bit)", 4}, {"256 colour (8 bit)", 8},
    {"65,000 colours (16 bit)", 16}, {"True Colour (24 bit)", 24}, {"Excessive (32 bit)", 32},
};
constexpr int kSizes[] = {16, 24, 32, 48};

// Gives the combo row for a depth, e.g. 24 gives row 4; any depth not in the table falls back to
// row 0, "(Default)".
int rowOfDepth(int value)
{
    for (int i = 0; i < int(std::size(kDepths)); ++i) {
        if (kDepths[i].value == value)
            return i;
    }
    return 0;
}

// A size the list can be made at, or nullopt.
std::optional<int> sizeIn(const QLineEdit* box)
{
    // Empty or non-numeric text fails toInt, and 0 or anything above mSaveIcon::kMaxSide is
    // refused, so "0", "" and "abc" all give nullopt.
    bool ok = false;
    const int n = box->text().toInt(&ok);
    if (!ok || n < 1 || n > mSaveIcon::kMaxSide)
        return std::nullopt;
    return n;
}
}

ppgControl::ppgControl(QWidget* parent)
    : PropertyPage(QStringLiteral("控件"), parent)
{
    setObjectName(QStringLiteral("ppgControl"));
    auto* grid = new QGridLayout;
    const char* names[] = {"宽度：", "高度："};
    for (int i = 0; i < 2; ++i) {
        txtIconSize[i] = new QLineEdit(this);
        txtIconSize[i]->setObjectName(QStringLiteral("txtIconSize%1").arg(i));
        KeyRule::digits(txtIconSize[i], 5);
        grid->addWidget(new QLabel(QString::fromUtf8(names[i]), this), i, 0);
        grid->addWidget(txtIconSize[i], i, 1);
        // textEdited fires only on typing, not on the setText calls in SelectionChanged and
        // sizeClicked, so loading a selection does not mark the page changed.
        marksChanged(txtIconSize[i], &QLineEdit::textEdited);
    }
    auto* sizes = new QHBoxLayout;
    for (int size : kSizes) {
        auto* b = new QPushButton(QStringLiteral("%1 x %1").arg(size), this);
        // The index is taken before the button is appended, so the names run cmdSize0 to cmdSize3.
        b->setObjectName(QStringLiteral("cmdSize%1").arg(cmdSize.size()));
        connect(b, &QPushButton::clicked, this, [this, size] { sizeClicked(size); });
        cmdSize << b;
        sizes->addWidget(b);
    }
    cboColourDepth = new QComboBox(this);
    cboColourDepth->setObjectName(QStringLiteral("cboColourDepth"));
    for (const Depth& d : kDepths)
        cboColourDepth->addItem(QString::fromLatin1(d.text), d.value);
    // activated fires only on a user choice, so the setCurrentIndex calls in SelectionChanged and
    // depthChosen never re-enter depthChosen.
    connect(cboColourDepth, &QComboBox::activated, this, &ppgControl::depthChosen);

    auto* depth = new QHBoxLayout;
    depth->addWidget(new QLabel(QStringLiteral("颜色深度："), this));
    depth->addWidget(cboColourDepth, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(sizes);
    layout->addLayout(depth);
    layout->addStretch(1);
}

void ppgControl::SelectionChanged()
{
    const orbxImageList* list = firstSelected<orbxImageList>();
    if (!list)
        return;
    txtIconSize[0]->setText(QString::number(list->IconSizeX()));
    txtIconSize[1]->setText(QString::number(list->IconSizeY()));
    // The list's own depth becomes the baseline against which depthChosen judges a decrease.
    m_lastDepthRow = rowOfDepth(list->ColourDepth());
    cboColourDepth->setCurrentIndex(m_lastDepthRow);
}

void ppgControl::sizeClicked(int size)
{
    const orbxImageList* list = firstSelected<orbxImageList>();
    // The warning is shown when either side differs: a 16 x 24 list with images still warns on the
    // 16 x 16 button. The list itself is left alone; ApplyChanges does the resizing.
    if (list && list->ImageCount() > 0 && (size != list->IconSizeX() || size != list->IconSizeY())) {
        const int answer = Dialogs::instance().message(
            this,
            QStringLiteral("Changing size of the image list will distort any images you have added.\n\n"
                           "Are you sure you want to do this?"),
            MsgBox::YesNo | MsgBox::Question);
        if (answer != MsgBox::Yes)
            return;
    }
    txtIconSize[0]->setText(QString::number(size));
    txtIconSize[1]->setText(QString::number(size));
    setChanged(true);
}

void ppgControl::depthChosen(int row)
{
    const orbxImageList* list = firstSelected<orbxImageList>();
    if (list && list->ImageCount() > 0
        && cboColourDepth->itemData(row).toInt() < cboColourDepth->itemData(m_lastDepthRow).toInt()) {
        const int answer = Dialogs::instance().message(
            this,
            QStringLiteral("Warning - decreasing the colour depth may affect images already stored in the "
                           "control.  Are you sure you want to do this?"),
            MsgBox::YesNo | MsgBox::Exclamation);
        if (answer != MsgBox::Yes) {
            cboColourDepth->setCurrentIndex(m_lastDepthRow);
            return;
        }
    }
    m_lastDepthRow = row;
    setChanged(true);
}

void ppgControl::ApplyChanges()
{
    orbxImageList* list = firstSelected<orbxImageList>();
    if (!list)
        return;
    std::optional<int> x = sizeIn(txtIconSize[0]);
    std::optional<int> y = sizeIn(txtIconSize[1]);
    if (!x || !y) {
        Dialogs::instance().message(this, QStringLiteral("Please enter a valid icon size."), MsgBox::Information);
        // Thrown before anything is written, so a bad size leaves the list as it was.
        throw ApplyRefused();
    }
    const bool hasImages = list->ImageCount() > 0;
    if ((*x != list->IconSizeX() || *y != list->IconSizeY()) && hasImages) {
        const int answer = Dialogs::instance().message(
            this,
            QStringLiteral("Changing size of the image list will distort any images you have added.\n\n"
                           "Are you sure?"),
            MsgBox::YesNo | MsgBox::Question);
        if (answer != MsgBox::Yes) {
            // Declining keeps the current size and shows it again, but the chosen depth is still
            // applied below.
            x = list->IconSizeX();
            y = list->IconSizeY();
            txtIconSize[0]->setText(QString::number(*x));
            txtIconSize[1]->setText(QString::number(*y));
        }
    }
    const int depth = cboColourDepth->currentData().toInt();
    // Compared with the list before the setters run; if nothing differs, the setters below write
    // back the same values and the images stay untouched.
    const bool rebuild = *x != list->IconSizeX() || *y != list->IconSizeY() || depth != list->ColourDepth();
    // The images and keys as they are, before the list is made anew.
    const QByteArray kept = rebuild && hasImages ? list->SaveToBytes() : QByteArray();
    list->setIconSizeX(*x);
    list->setIconSizeY(*y);
    list->setColourDepth(depth);
    if (!rebuild)
        return;
    // The snapshot was taken under the old size and depth, so Clear followed by LoadFromBytes
    // re-adds the images and keys into the list as newly set up.
    list->Clear();
    if (!kept.isEmpty())
        list->LoadFromBytes(kept);
}
