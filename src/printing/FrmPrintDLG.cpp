/*
 * Lets the user choose the printer, the print orientation and the paper offsets of the current
 * envelope kind. build lays out a fixed-size form and load fills it: the printer names come from
 * AppPrinter, the orientation from option.ini, and the offsets from the kind's layout file. The
 * orientation buttons show one of two drawn pictures, and the offset boxes reformat to two
 * decimals on losing focus, with Enter moving focus onward. OK refuses bad offsets, then sets the
 * printer, writes the offsets and the orientation, and accepts; Cancel writes nothing.
 */
#include "FrmPrintDLG.h"

#include "AppPrinter.h"
#include "LayoutLimits.h"

#include "shell/ModMain.h"
#include "shell/clsINI.h"
#include "shell/modFunction.h"

#include "controls/FlatButton.h"
#include "controls/KeyRule.h"
#include "platform/Dialogs.h"
#include "platform/GuardedCall.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// A sheet of paper with a large letter on it, upright or on its side.
QPixmap orientationPicture(bool landscape)
{
    // A 48-pixel transparent square. The sheet is 40×28 on its side or 28×40 upright, centred in
    // either case.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet = landscape ? QRectF(4, 11, 40, 28) : QRectF(10, 4, 28, 40);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    // Folded corner.
    const QPointF c = sheet.topRight();
    p.setBrush(QColor(210, 210, 210));
    // A 7-pixel grey triangle cut into the sheet's top-right corner.
    p.drawPolygon(QPolygonF({c + QPointF(-7, 0), c + QPointF(0, 7), c + QPointF(-7, 7)}));
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 60, 140));
    p.drawText(sheet, Qt::AlignCenter, QStringLiteral("A"));
    return pm;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    // A null name leaves the label without an object name.
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

FlatButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    auto* b = FlatButton::create(parent, name, caption);
    b->setGeometry(r);
    return b;
}

} // namespace

FrmPrintDLG::FrmPrintDLG(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrintDLG"));
    setWindowTitle(QStringLiteral("打印机选择"));
    setModal(true);
    // Keeps Qt from deleting the dialog on close, so a dialog owned by a scope, as in the
    // preview's settings command, is destroyed only by that scope.
    setAttribute(Qt::WA_DeleteOnClose, false);
    build();
    load();
}

void FrmPrintDLG::build()
{
    setFixedSize(330, 236);

    auto* Frame1 = new QGroupBox(QStringLiteral("打印机选择"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(10, 8, 310, 60);
    label(Frame1, "Label1", QStringLiteral("名称"), QRect(12, 28, 36, 20));
    cboPrinter = new QComboBox(Frame1);
    cboPrinter->setObjectName(QStringLiteral("cboPrinter"));
    cboPrinter->setGeometry(52, 24, 246, 26);

    auto* Frame2 = new QGroupBox(QStringLiteral("打印方向"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(10, 76, 150, 110);
    OptPortrait = new QRadioButton(QStringLiteral("纵向"), Frame2);
    OptPortrait->setObjectName(QStringLiteral("OptPortrait"));
    OptPortrait->setGeometry(12, 30, 70, 22);
    OptLandscape = new QRadioButton(QStringLiteral("横向"), Frame2);
    OptLandscape->setObjectName(QStringLiteral("OptLandscape"));
    OptLandscape->setGeometry(12, 66, 70, 22);
    // Both pictures share one spot and start hidden; showOrientation shows the one matching the
    // checked button.
    Image1 = label(Frame2, "Image1", QString(), QRect(88, 36, 48, 48));
    Image1->setPixmap(orientationPicture(false));
    Image2 = label(Frame2, "Image2", QString(), QRect(88, 36, 48, 48));
    Image2->setPixmap(orientationPicture(true));
    Image1->hide();
    Image2->hide();
    connect(OptPortrait, &QRadioButton::clicked, this, [this] { showOrientation(); });
    connect(OptLandscape, &QRadioButton::clicked, this, [this] { showOrientation(); });

    auto* FramePaper = new QGroupBox(QStringLiteral("页边距微调"), this);
    FramePaper->setObjectName(QStringLiteral("FramePaper"));
    FramePaper->setGeometry(170, 76, 150, 110);
    label(FramePaper, "Label3", QStringLiteral("左边距："), QRect(8, 32, 56, 20));
    label(FramePaper, "Label4", QStringLiteral("上边距："), QRect(8, 68, 56, 20));
    label(FramePaper, "Label5", QStringLiteral("毫米"), QRect(118, 32, 30, 20));
    label(FramePaper, "Label6", QStringLiteral("毫米"), QRect(118, 68, 30, 20));
    TxtLeft = new QLineEdit(QStringLiteral("0"), FramePaper);
    TxtLeft->setObjectName(QStringLiteral("TxtLeft"));
    TxtLeft->setGeometry(62, 28, 54, 26);
    TxtTop = new QLineEdit(QStringLiteral("0"), FramePaper);
    TxtTop->setObjectName(QStringLiteral("TxtTop"));
    TxtTop->setGeometry(62, 64, 54, 26);
    for (QLineEdit* e : {TxtLeft, TxtTop}) {
        // At most 32 characters per box.
        e->setMaxLength(32);
        // The dialog filters the box's events, so eventFilter can reformat on focus loss and
        // handle Enter.
        e->installEventFilter(this);
        // Typed keys, input methods, paste and drop keep to the millimetre characters.
        KeyRule::millimetres(e);
    }

    ctBtnOK = button(this, "ctBtnOK", QStringLiteral("确定"), QRect(140, 198, 84, 28));
    ctBtnCancel = button(this, "ctBtnCancel", QStringLiteral("取消"), QRect(236, 198, 84, 28));
    ctBtnCancel->setCancel(true);
    connect(ctBtnOK, &FlatButton::Click, this, [this] { ControlCodes::runGuarded(this, [this] { ctBtnOK_Click(); }); });
    connect(ctBtnCancel, &FlatButton::Click, this,
            [this] { ControlCodes::runGuarded(this, [this] { ctBtnCancel_Click(); }); });

    // The tab order follows the form from top to bottom: printer, orientation, offsets, then the
    // buttons.
    setTabOrder(cboPrinter, OptPortrait);
    setTabOrder(OptPortrait, OptLandscape);
    setTabOrder(OptLandscape, TxtLeft);
    setTabOrder(TxtLeft, TxtTop);
    setTabOrder(TxtTop, ctBtnOK);
    setTabOrder(ctBtnOK, ctBtnCancel);
}

void FrmPrintDLG::load()
{
    ModMain& m = ModMain::get();
    // The stored orientation overwrites ModMain's at once, even when the dialog is later
    // cancelled; a missing or unreadable key keeps ModMain's current value.
    m.PaperOrientation = m.Ini.ReadInt(QStringLiteral("Autosave"), QStringLiteral("PrintOrientation"), OptionIniPath(),
                                       m.PaperOrientation);

    // The printer list depends on printers; the stored orientation and offsets do not.
    AppPrinter& printer = AppPrinter::instance();
    const QStringList names = printer.printerNames();
    // With no printers, the combo is left as it was; otherwise the entry matching the current
    // device is selected, and if none matches the combo keeps its first entry.
    if (!names.isEmpty()) {
        cboPrinter->clear();
        const QString current = printer.deviceName();
        for (const QString& n : names) {
            cboPrinter->addItem(n);
            if (n == current)
                cboPrinter->setCurrentIndex(cboPrinter->count() - 1);
        }
    }

    // 1 is portrait and 2 is landscape; any other value leaves both buttons unchecked and both
    // pictures hidden.
    if (m.PaperOrientation == 1)
        OptPortrait->setChecked(true);
    else if (m.PaperOrientation == 2)
        OptLandscape->setChecked(true);
    showOrientation();
    LoadPaperOffsets(m.CurrentKind);
}

void FrmPrintDLG::showOrientation()
{
    Image1->setVisible(OptPortrait->isChecked());
    Image2->setVisible(OptLandscape->isChecked());
}

void FrmPrintDLG::LoadPaperOffsets(int kind)
{
    // A kind with no layout file empties both boxes.
    const auto file = EnvelopeLayoutFile(kind);
    const clsINI& ini = ModMain::get().Ini;
    TxtLeft->setText(file ? ini.ReadIni(QStringLiteral("PaperSetting"), QStringLiteral("Left"), *file) : QString());
    TxtTop->setText(file ? ini.ReadIni(QStringLiteral("PaperSetting"), QStringLiteral("Top"), *file) : QString());
}

void FrmPrintDLG::SavePaperOffsets(int kind)
{
    const auto file = EnvelopeLayoutFile(kind);
    // A kind with no layout file writes nothing.
    if (!file)
        return;
    const clsINI& ini = ModMain::get().Ini;
    ini.WriteIni(QStringLiteral("PaperSetting"), QStringLiteral("Left"), TxtLeft->text(), *file);
    ini.WriteIni(QStringLiteral("PaperSetting"), QStringLiteral("Top"), TxtTop->text(), *file);
}

QString FrmPrintDLG::FormatMillimetres(const QString& text)
{
    // Accepts an optional sign, digits, an optional point with digits, and surrounding spaces;
    // anything else is returned unchanged.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch mt = number.match(text);
    if (!mt.hasMatch())
        return text;
    QString whole = mt.captured(2);
    QString fraction = mt.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return text; // "", "-", "." are not numbers
    const bool negative = mt.captured(1) == QLatin1String("-");

    // Digits of the value times 100, rounded half away from zero on the third decimal.
    fraction = (fraction + QStringLiteral("000")).left(3);
    // For "1.235" this gives whole "1", fraction "235" and digits "123", with '5' as the deciding
    // third decimal.
    QString digits = whole + fraction.left(2);
    // Adds one to the last digit with carry: "123" becomes "124" ("1.24"), and "999" from "9.995"
    // becomes "000".
    if (fraction.at(2) >= QLatin1Char('5')) {
        int i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        // A carry out of every digit adds a leading 1, so "000" becomes "1000", which is "10.00".
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    // Leading zeros are removed down to three digits: "007" gives "00700", then "700", which is
    // "7.00".
    while (digits.size() > 3 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Short values are padded to three digits, so ".5" gives "50", then "050", which is "0.50",
    // with a digit before the point.
    while (digits.size() < 3)
        digits.prepend(QLatin1Char('0'));
    const QString result = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
    // A value that rounds to zero loses its sign: "-0.001" becomes "0.00", not "-0.00".
    const bool zero = !digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative && !zero ? QLatin1Char('-') + result : result;
}

bool FrmPrintDLG::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Only the two offset boxes are handled; every other object goes to the base filter.
    if (!box || (box != TxtLeft && box != TxtTop))
        return QDialog::eventFilter(watched, event);

    // Text is replaced only when formatting changes it, and false lets the box still process its
    // focus loss.
    if (event->type() == QEvent::FocusOut) {
        const QString formatted = FormatMillimetres(box->text());
        if (formatted != box->text())
            box->setText(formatted);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;

    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in an empty box writes 0.00 and stays put; otherwise it moves from Left to Top and
        // from Top to OK, and the key is consumed.
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0.00"));
        else if (box == TxtLeft)
            TxtTop->setFocus(Qt::TabFocusReason);
        else
            ctBtnOK->setFocus(Qt::TabFocusReason);
        return true;
    default:
        return false; // the key rule has let the other keys through
    }
}

bool FrmPrintDLG::refuseBadOffsets()
{
    for (QLineEdit* box : {TxtLeft, TxtTop}) {
        // Left is checked before Top; only the first box with a problem is reported, focused and
        // selected.
        const QString problem = LayoutLimits::PaperOffsetProblem(box == TxtTop, box->text());
        if (problem.isEmpty())
            continue;
        Dialogs::instance().message(this, LayoutLimits::NotSavedText(problem), MsgBox::OKOnly | MsgBox::Exclamation,
                                    QStringLiteral("提示"));
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return true;
    }
    return false;
}

void FrmPrintDLG::ctBtnOK_Click()
{
    if (refuseBadOffsets())
        return;
    ModMain& m = ModMain::get();
    AppPrinter& printer = AppPrinter::instance();
    const QString chosen = cboPrinter->currentText();
    // A printer is changed only when the chosen name is still in the current list; otherwise the
    // current printer stays.
    if (!chosen.isEmpty() && printer.printerNames().contains(chosen))
        printer.setCurrentPrinter(chosen);
    // The offsets are written before the orientation, and both go to disk before accept.
    SavePaperOffsets(m.CurrentKind);
    // With neither button checked, the current PaperOrientation is kept and still written out.
    if (OptPortrait->isChecked())
        m.PaperOrientation = 1;
    else if (OptLandscape->isChecked())
        m.PaperOrientation = 2;
    m.Ini.WriteIni(QStringLiteral("Autosave"), QStringLiteral("PrintOrientation"), QString::number(m.PaperOrientation),
                   OptionIniPath());
    accept();
}

void FrmPrintDLG::ctBtnCancel_Click()
{
    // Closes with Rejected; nothing is written.
    reject();
}
