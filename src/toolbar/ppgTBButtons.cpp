/*
 * Property page that edits one toolbar button at a time: the scrollbar picks a 1-based index, fill
 * copies that button's properties into the widgets, user edits mark the page changed, and
 * ApplyChanges writes them back to the button at m_lastShown. Moving to another button, by
 * scrollbar or by an action, first applies pending edits to the button shown before. m_filling is
 * raised around each programmatic scrollbar change so that it does not reenter showButton. The
 * five actions add, remove, move and swap buttons through the toolbar and then show the resulting
 * position.
 */
#include "ppgTBButtons.h"
#include "ppgTBGeneral.h"

#include "LegacyNumber.h"
#include "basChooseColor.h"
#include "basFileDialogs.h"
#include "ovkToolbar.h"
#include "controls/KeyRule.h"
#include "platform/Dialogs.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Pipe-separated pairs of description and pattern, passed as the filter to ShowFileDialog.
const QString kPictureFilter = QStringLiteral(
    "Pictures (*.bmp;*.dib;*.gif;*.ico;*.jpg;*.rle)|*.bmp;*.dib;*.gif;*.ico;*.jpg;*.rle|All Files (*.*)|*.*");


QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Pictures larger than 32 in either dimension are scaled down keeping their aspect, e.g. 64x48
// becomes 32x24, so they fit the 36x36 preview labels; smaller ones are shown unscaled.
QPixmap shown(const Picture& picture)
{
    if (!picture.hasImage())
        return QPixmap();
    QImage image = picture.image();
    if (image.width() > 32 || image.height() > 32)
        image = image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}
}

ppgTBButtons::ppgTBButtons(QWidget* parent)
    : PropertyPage(QStringLiteral("按钮"), parent)
{
    setObjectName(QStringLiteral("ppgTBButtons"));
    // Field 0 only displays the index, so only fields 1 to 6 mark the page changed.
    for (int i = 0; i < 7; ++i) {
        txtField[i] = new QLineEdit(this);
        txtField[i]->setObjectName(QStringLiteral("txtField%1").arg(i));
        selectAllOnEntry(txtField[i]);
        if (i > 0)
            marksChanged(txtField[i], &QLineEdit::textEdited);
    }
    txtField[0]->setReadOnly(true);
    txtField[0]->setMaximumWidth(50);
    // Fields 4 and 6 are the width and group ID rows, per the labels below, and are limited by
    // KeyRule::digits.
    for (int i : {4, 6})
        KeyRule::digits(txtField[i], 5)->beepAtTypedKeys();
    hsbIDX = new QScrollBar(Qt::Horizontal, this);
    hsbIDX->setObjectName(QStringLiteral("hsbIDX"));
    hsbIDX->setRange(1, 1);
    // Programmatic value changes raise m_filling, so only user scrolling reaches showButton here.
    connect(hsbIDX, &QScrollBar::valueChanged, this, [this](int n) {
        if (!m_filling)
            showButton(n);
    });

    struct ActionLook {
        const char* text;
        QStyle::StandardPixmap icon;
        const char* tip;
    };
    // Index i is what runAction receives, so this order must match the action cases there. Entries
    // with text show text; the others show the standard icon.
    const ActionLook looks[5] = {
        {"插入", QStyle::SP_CustomBase, "Add Button"},
        {nullptr, QStyle::SP_TrashIcon, "Remove Button"},
        {nullptr, QStyle::SP_ArrowLeft, "Move Button Left"},
        {nullptr, QStyle::SP_ArrowRight, "Move Button Right"},
        {"交换...", QStyle::SP_CustomBase, "Move Button to specified location"},
    };
    for (int i = 0; i < 5; ++i) {
        btnAction[i] = new QPushButton(this);
        btnAction[i]->setObjectName(QStringLiteral("btnAction%1").arg(i));
        if (looks[i].text)
            btnAction[i]->setText(QString::fromUtf8(looks[i].text));
        else
            btnAction[i]->setIcon(style()->standardIcon(looks[i].icon));
        btnAction[i]->setToolTip(QString::fromLatin1(looks[i].tip));
        connect(btnAction[i], &QPushButton::clicked, this, [this, i] { runAction(i); });
    }

    cboStyle = new QComboBox(this);
    cboStyle->setObjectName(QStringLiteral("cboStyle"));
    // The combo index is written straight back as the button Style and fill clamps the style to 0
    // to 2, so item order must stay as is.
    cboStyle->addItems({QStringLiteral(" tbbsPlaceholder"), QStringLiteral(" tbbsButton"), QStringLiteral(" tbbsSeparator")});
    marksChanged(cboStyle, &QComboBox::activated);
    chkEnabled = checkBox(this, "chkEnabled", QStringLiteral("有效"));
    chkChecked = checkBox(this, "chkChecked", QStringLiteral("选中"));
    chkVisible = checkBox(this, "chkVisible", QStringLiteral("显示"));
    chkCaption = checkBox(this, "chkCaption", QStringLiteral("总是显示标题"));
    chkUseMask = checkBox(this, "chkUseMask", QStringLiteral("用户颜色"));
    for (QCheckBox* box : {chkEnabled, chkChecked, chkVisible, chkCaption, chkUseMask})
        marksChanged(box, &QCheckBox::clicked);
    shpCol = new QLabel(this);
    shpCol->setObjectName(QStringLiteral("shpCol"));
    shpCol->setFixedSize(40, 20);
    shpCol->setFrameShape(QFrame::Box);
    shpCol->setAutoFillBackground(true);
    cmdBrowse = new QPushButton(QStringLiteral("..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setMaximumWidth(30);
    connect(cmdBrowse, &QPushButton::clicked, this, &ppgTBButtons::browseMaskColour);

    // Number row and actions.
    auto* top = new QHBoxLayout;
    top->addWidget(txtField[0]);
    top->addWidget(hsbIDX, 1);
    for (QPushButton* b : btnAction)
        top->addWidget(b);

    auto* grid = new QGridLayout;
    // Label i belongs to txtField[i]; entry 0 is null because field 0 sits in the top row.
    const char* labels[] = {nullptr, "&Key:", "标题", "工具提示文本", "宽度", "描述", "组ID:"};
    grid->addWidget(new QLabel(QStringLiteral("样式"), this), 0, 0);
    grid->addWidget(cboStyle, 0, 1);
    for (int i = 1; i < 7; ++i) {
        auto* l = new QLabel(QString::fromUtf8(labels[i]), this);
        l->setBuddy(txtField[i]);
        grid->addWidget(l, i, 0);
        grid->addWidget(txtField[i], i, 1);
    }
    auto* checks = new QGridLayout;
    checks->addWidget(chkEnabled, 0, 0);
    checks->addWidget(chkChecked, 0, 1);
    checks->addWidget(chkVisible, 1, 0);
    checks->addWidget(chkCaption, 1, 1);
    auto* maskBox = new QGroupBox(this);
    auto* maskRow = new QHBoxLayout(maskBox);
    maskRow->addWidget(chkUseMask);
    maskRow->addWidget(new QLabel(QStringLiteral("颜色："), maskBox));
    maskRow->addWidget(shpCol);
    maskRow->addWidget(cmdBrowse);
    maskRow->addStretch(1);

    auto* pictures = new QHBoxLayout;
    const char* frames[] = {"图片：", "悬停图片:", "按下图片:"};
    QList<QGroupBox*> frameBoxes;
    for (int f = 0; f < 3; ++f) {
        auto* box = new QGroupBox(QString::fromUtf8(frames[f]), this);
        frameBoxes << box;
        picImg[f] = new QLabel(box);
        picImg[f]->setObjectName(QStringLiteral("picImg%1").arg(f));
        picImg[f]->setFixedSize(36, 36);
        picImg[f]->setFrameShape(QFrame::StyledPanel);
        picImg[f]->setAlignment(Qt::AlignCenter);
        btnBrowse[f] = new QPushButton(QStringLiteral("..."), box);
        btnBrowse[f]->setObjectName(QStringLiteral("btnBrowse%1").arg(f));
        btnBrowse[f]->setToolTip(QStringLiteral("Browse Picture"));
        btnClear[f] = new QPushButton(style()->standardIcon(QStyle::SP_DialogDiscardButton), QString(), box);
        btnClear[f]->setObjectName(QStringLiteral("btnClear%1").arg(f));
        btnClear[f]->setToolTip(QStringLiteral("Clear Picture"));
        connect(btnBrowse[f], &QPushButton::clicked, this, [this, f] { browsePicture(f); });
        connect(btnClear[f], &QPushButton::clicked, this, [this, f] { clearPicture(f); });
        auto* row = new QHBoxLayout(box);
        row->addWidget(picImg[f]);
        auto* col = new QVBoxLayout;
        col->addWidget(btnBrowse[f]);
        col->addWidget(btnClear[f]);
        row->addLayout(col);
        pictures->addWidget(box);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addWidget(maskBox);
    layout->addLayout(pictures);
    layout->addStretch(1);

    // Widgets switched off when no valid button is shown. The add action, the index field and the
    // scrollbar are left out, so a button can still be added to an empty toolbar.
    m_fieldsE = {cboStyle, chkEnabled, chkChecked, chkVisible, chkCaption, maskBox, btnAction[1],
                 btnAction[2], btnAction[3], btnAction[4]};
    for (int i = 1; i < 7; ++i)
        m_fieldsE << txtField[i];
    for (QGroupBox* box : frameBoxes)
        m_fieldsE << box;
    enableFields(false);
}

void ppgTBButtons::enableFields(bool on)
{
    for (QWidget* w : m_fieldsE)
        w->setEnabled(on);
}

// m_filling is raised because setRange can clamp the current value and emit valueChanged. The
// range never goes below 1..1, even with no buttons.
void ppgTBButtons::setScrollRange()
{
    const int count = m_toolbar ? m_toolbar->ButtonCount() : 0;
    m_filling = true;
    hsbIDX->setRange(1, qMax(1, count));
    m_filling = false;
}

// A different toolbar resets the shown indexes. Otherwise the old m_shown is clamped into range,
// e.g. 0 becomes 1 and 7 with 4 buttons becomes 4. m_lastShown is zeroed before showButton so no
// pending edits are applied to the new selection, and the changed flag is then cleared.
void ppgTBButtons::SelectionChanged()
{
    auto* first = firstSelected<ovkToolbar>();
    if (first != m_toolbar) {
        m_toolbar = first;
        m_shown = 0;
        m_lastShown = 0;
    }
    if (!m_toolbar || m_toolbar->ButtonCount() == 0) {
        m_shown = 0;
        txtField[0]->clear();
        setScrollRange();
        enableFields(false);
        return;
    }
    setScrollRange();
    const int n = std::clamp(m_shown, 1, int(m_toolbar->ButtonCount()));
    m_filling = true;
    hsbIDX->setValue(n);
    m_filling = false;
    m_lastShown = 0;
    showButton(n);
    setChanged(false);
}

// Pending edits go to the previously shown button only when the index really changes and the
// previous index was valid. An out-of-range n still updates the index display and scrollbar, then
// shows a message and disables the fields.
void ppgTBButtons::showButton(int n)
{
    if (!m_toolbar)
        return;
    if (Changed() && n != m_lastShown && m_lastShown >= 1) {
        ApplyChanges();
        setChanged(false);
    }
    m_shown = n;
    m_lastShown = n;
    txtField[0]->setText(QString::number(n));
    if (hsbIDX->value() != n) {
        m_filling = true;
        hsbIDX->setValue(n);
        m_filling = false;
    }
    if (n < 1 || n > m_toolbar->ButtonCount()) {
        Dialogs::instance().message(this, QStringLiteral("Button index '%1' not found.").arg(n), MsgBox::Critical);
        enableFields(false);
        return;
    }
    enableFields(true);
    fill();
}

// The changed flag is saved and restored so that loading a button into the widgets leaves it as it
// was.
void ppgTBButtons::fill()
{
    ovkToolbar& t = *m_toolbar;
    const int n = m_shown;
    const bool wasChanged = Changed();
    cboStyle->setCurrentIndex(std::clamp(t.ButtonStyle(n), 0, 2));
    txtField[1]->setText(t.ButtonKey(n));
    txtField[2]->setText(t.ButtonCaption(n));
    txtField[3]->setText(t.ButtonToolTipText(n));
    txtField[4]->setText(QString::number(double(t.ButtonPlaceholderWidth(n))));
    txtField[5]->setText(t.ButtonDescription(n));
    txtField[6]->setText(QString::number(t.ButtonGroupID(n)));
    chkEnabled->setChecked(t.ButtonEnabled(n));
    chkChecked->setChecked(t.ButtonChecked(n));
    chkVisible->setChecked(t.ButtonVisible(n));
    chkCaption->setChecked(t.ButtonAlwaysShowCaption(n));
    chkUseMask->setChecked(t.ButtonUseMaskColor(n));
    setMaskColour(t.ButtonMaskColor(n));
    setPicture(0, t.ButtonPicture(n));
    setPicture(1, t.ButtonPictureOver(n));
    setPicture(2, t.ButtonPictureDown(n));
    setChanged(wasChanged);
}

// Writes to m_lastShown, the button whose values are on screen, not m_shown. Every field is
// written, whether edited or not, and the toolbar is refreshed once at the end.
void ppgTBButtons::ApplyChanges()
{
    if (!m_toolbar || m_lastShown < 1 || m_lastShown > m_toolbar->ButtonCount())
        return;
    ovkToolbar& t = *m_toolbar;
    const int n = m_lastShown;
    t.SetButtonStyle(n, cboStyle->currentIndex());
    t.SetButtonKey(n, txtField[1]->text());
    t.SetButtonCaption(n, txtField[2]->text());
    t.SetButtonToolTipText(n, txtField[3]->text());
    t.SetButtonPlaceholderWidth(n, float(LegacyNumber::val(txtField[4]->text())));
    t.SetButtonDescription(n, txtField[5]->text());
    // The group ID text is capped at 32767 before the qint16 cast.
    t.SetButtonGroupID(n, qint16(qMin(32767.0, LegacyNumber::val(txtField[6]->text()))));
    t.SetButtonEnabled(n, chkEnabled->isChecked());
    t.SetButtonChecked(n, chkChecked->isChecked());
    t.SetButtonAlwaysShowCaption(n, chkCaption->isChecked());
    t.SetButtonUseMaskColor(n, chkUseMask->isChecked());
    t.SetButtonVisible(n, chkVisible->isChecked());
    t.SetButtonMaskColor(n, m_maskColour);
    t.SetButtonPicture(n, m_pictures[0]);
    t.SetButtonPictureOver(n, m_pictures[1]);
    t.SetButtonPictureDown(n, m_pictures[2]);
    t.Refresh();
}

void ppgTBButtons::runAction(int action)
{
    if (!m_toolbar)
        return;
    // Pending edits are applied before acting, so a moved or swapped button carries its edited
    // values with it.
    if (Changed()) {
        ApplyChanges();
        setChanged(false);
    }
    ovkToolbar& t = *m_toolbar;
    const int n = m_shown;
    const int count = t.ButtonCount();
    // Zeroing m_lastShown stops showButton from applying the same edits again after the action.
    auto showAt = [this](int position) {
        setScrollRange();
        m_lastShown = 0;
        showButton(position);
    };
    switch (action) {
    case AddAction: {
        int added = 0;
        try {
            added = t.AddButton();
        } catch (const RuntimeError&) {
            Dialogs::instance().message(this, QStringLiteral("Unable to add button"), MsgBox::Critical);
            return;
        }
        // The new button goes right after the one shown.
        if (n >= 1 && n < added - 1) {
            t.SwapButton(added, n + 1);
            added = n + 1;
        }
        showAt(added);
        break;
    }
    case RemoveAction: {
        if (n < 1 || n > count)
            return;
        try {
            t.DeleteButton(n);
        } catch (const RuntimeError&) {
            Dialogs::instance().message(this, QStringLiteral("Unable to delete button"), MsgBox::Critical);
            return;
        }
        if (t.ButtonCount() == 0) {
            m_shown = 0;
            m_lastShown = 0;
            txtField[0]->clear();
            setScrollRange();
            enableFields(false);
        } else {
            // Shows the same position, or the new last one, e.g. deleting 5 of 5 shows 4.
            showAt(qMin(n, int(t.ButtonCount())));
        }
        break;
    }
    case LeftAction:
        if (n <= 1) {
            Dialogs::instance().message(this, QStringLiteral("Button cannot be moved any further left."),
                                        MsgBox::Exclamation);
            return;
        }
        t.SwapButton(n, n - 1);
        showAt(n - 1);
        break;
    case RightAction:
        if (n >= count) {
            Dialogs::instance().message(this, QStringLiteral("Button cannot be moved any further right."),
                                        MsgBox::Exclamation);
            return;
        }
        t.SwapButton(n, n + 1);
        showAt(n + 1);
        break;
    case MoveAction: {
        if (n < 1 || n > count)
            return;
        const std::optional<QString> answer = Dialogs::instance().input(
            this,
            QStringLiteral("Swap button %1 with which index?\n\nPlese select a position between 1 and %2")
                .arg(n)
                .arg(count),
            QStringLiteral("Swap Button"));
        if (!answer || answer->isEmpty())
            return;
        // The typed number is rounded to the nearest whole index, e.g. "2.6" gives 3, then checked
        // against 1 to count.
        const double to = std::nearbyint(LegacyNumber::val(*answer));
        if (to < 1 || to > count) {
            Dialogs::instance().message(this, QStringLiteral("Value entered out of range."), MsgBox::Exclamation);
            return;
        }
        t.SwapButton(n, int(to));
        showAt(int(to));
        break;
    }
    default:
        break;
    }
}

// Keeps the picture for ApplyChanges and shows its preview.
void ppgTBButtons::setPicture(int frame, const Picture& picture)
{
    m_pictures[frame] = picture;
    picImg[frame]->setPixmap(shown(picture));
}

// Keeps the colour for ApplyChanges and paints the swatch, using OleColor::toQColorOrBlack for the
// conversion.
void ppgTBButtons::setMaskColour(quint32 colour)
{
    m_maskColour = colour;
    QPalette p = shpCol->palette();
    p.setColor(QPalette::Window, OleColor::toQColorOrBlack(colour));
    shpCol->setPalette(p);
}

void ppgTBButtons::browsePicture(int frame)
{
    const QString path = basFileDialogs::ShowFileDialog(this, QStringLiteral("Browse Picture"), kPictureFilter, 1,
                                                        QString(), QString(), QStringLiteral("BMP"), 1);
    if (path.isEmpty())
        return;
    const Picture picture = Picture::fromFile(path);
    // A file that does not load as a picture shows a message and leaves the page unchanged.
    if (picture.isNothing()) {
        Dialogs::instance().message(this, RuntimeError::standardText(481), MsgBox::Exclamation);
        return;
    }
    setPicture(frame, picture);
    setChanged(true);
}

void ppgTBButtons::clearPicture(int frame)
{
    setPicture(frame, Picture());
    setChanged(true);
}

void ppgTBButtons::browseMaskColour()
{
    const qint32 chosen = basChooseColor::ShowColorDialog(this, m_maskColour, false, true);
    // -1 means no colour was chosen, so the mask colour and changed flag stay as they are.
    if (chosen == -1)
        return;
    setMaskColour(quint32(chosen));
    setChanged(true);
}
