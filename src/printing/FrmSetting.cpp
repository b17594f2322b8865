/*
 * Edits the current envelope kind's settings on two tabs. The layout tab edits the Font cells of
 * the kind's layout file, one field per list row; the data tab edits the sort order, the Excel
 * start row and column, and the backup flag in option.ini. Form_Load fills both tabs. m_layout
 * holds the edited cells and m_fileLayout the cells as read from the file; showRow copies a row
 * into the controls, and user edits go back through store. OK checks the changed fields with
 * LayoutLimits, then writes the options and the cells and rebuilds the address recordset. Import
 * reads a .snf file into m_imported and reloads; export writes m_layout; restore copies the
 * default file over the layout file.
 */
#include "FrmSetting.h"
#include "LayoutLimits.h"

#include "ModPreviewPrint.h"
#include "PrintField.h"

#include "shell/AddressRecordset.h"
#include "shell/ModMain.h"
#include "shell/clsINI.h"
#include "shell/modFunction.h"

#include "controls/CdlgEx.h"
#include "controls/FlatButton.h"
#include "controls/KeyRule.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/FontSubstitution.h"
#include "platform/GuardedCall.h"
#include "platform/ProfileFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <cmath>

namespace {

// The font sizes offered in the size box; any other text typed there is kept as well.
const char* const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
// The sort field captions; the saved sort name is matched against these by text.
const char* const kSortCaptions[] = {"单位", "姓名", "地址", "邮编", "城市"};

const QString kFont = QStringLiteral("Font");
// The filter in the "caption|pattern" pairs form that CdlgEx takes.
const QString kFilter = QStringLiteral("配置文件(*.snf)|*.snf|所有文件|*.*");
const QString kSample = QStringLiteral("信封\u3000A a");
// A layout file is a few kilobytes; anything over this is not one.
constexpr qint64 kMaxLayoutFile = 1024 * 1024;

QString tip()
{
    return QStringLiteral("提示");
}

QLabel* label(QWidget* parent, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(r);
    return g;
}

QLineEdit* box(QWidget* parent, const char* name, const QRect& r)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(r);
    return e;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(r);
    return c;
}

FlatButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    auto* b = FlatButton::create(parent, name, caption);
    b->setGeometry(r);
    return b;
}

QComboBox* combo(QWidget* parent, const char* name, bool editable, const QRect& r)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    c->setGeometry(r);
    return c;
}

bool ticked(const QString& cell)
{
    // A cell that CellTruth cannot read counts as unticked.
    return CellTruth(cell).value_or(false);
}

QString flag(bool on)
{
    // Ticks are stored as "1" or "0".
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool isStandard(int kind)
{
    // Kind 0 and below take the EMS rows; every positive kind takes the standard rows.
    return kind >= 1;
}

// The postal-code rows, whose digit pitch the window edits.
bool isCodeRow(int kind, int k)
{
    // Row 4 is the receiver's code in both layouts; the sender's code is row 7 in the standard
    // layout and row 8 in EMS.
    return k == 4 || k == (isStandard(kind) ? 7 : 8);
}

QString shown(const QString& path)
{
    // Paths in messages are shown with the platform's separators.
    return QDir::toNativeSeparators(path);
}

} // namespace

FrmSetting::~FrmSetting() = default;

FrmSetting::FrmSetting(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSetting"));
    setWindowTitle(QStringLiteral("设置"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
                   & ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));
    // The kind is fixed for the dialog's whole life; build must create the controls before
    // Form_Load fills them.
    m_kind = ModMain::get().CurrentKind;
    build();
    Form_Load();
}

QStringList FrmSetting::RowTexts(int kind)
{
    // A kind that is not an envelope kind gets no rows, so the list stays empty.
    return IsEnvelopeKind(kind) ? LayoutLimits::FieldNames(kind) : QStringList();
}

// ---------------------------------------------------------------- building

void FrmSetting::build()
{
    setFixedSize(536, 420);

    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setGeometry(8, 8, 520, 364);
    // The tab pages are created without a parent; addTab makes the tab widget their parent.
    FrameFont = new QWidget;
    FrameFont->setObjectName(QStringLiteral("FrameFont"));
    FrameData = new QWidget;
    FrameData->setObjectName(QStringLiteral("FrameData"));
    TabStrip1->addTab(FrameFont, QStringLiteral("属性"));
    TabStrip1->addTab(FrameData, QStringLiteral("数据"));
    buildLayoutTab();
    buildDataTab();

    PBSetting = new QProgressBar(this);
    PBSetting->setObjectName(QStringLiteral("PBSetting"));
    PBSetting->setGeometry(8, 384, 200, 20);
    PBSetting->setTextVisible(false);
    PBSetting->hide();
    BtnResume = button(this, "BtnResume", QStringLiteral("恢复默认值"), QRect(236, 380, 100, 28));
    ctBtnOK = button(this, "ctBtnOK", QStringLiteral("确定"), QRect(348, 380, 84, 28));
    ctBtnCancel = button(this, "ctBtnCancel", QStringLiteral("取消"), QRect(444, 380, 84, 28));
    ctBtnCancel->setCancel(true);

    // Wraps a member handler so that its click runs inside runGuarded.
    auto guarded = [this](void (FrmSetting::*handler)()) {
        return [this, handler] { ControlCodes::runGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(ctBtnOK, &FlatButton::Click, this, guarded(&FrmSetting::ctBtnOK_Click));
    connect(ctBtnCancel, &FlatButton::Click, this, guarded(&FrmSetting::ctBtnCancel_Click));
    connect(BtnResume, &FlatButton::Click, this, guarded(&FrmSetting::BtnResume_Click));
    // cmdIniIn and cmdIniOut already exist here, because buildLayoutTab has just created them.
    connect(cmdIniIn, &FlatButton::Click, this, guarded(&FrmSetting::cmdIniIn_Click));
    connect(cmdIniOut, &FlatButton::Click, this, guarded(&FrmSetting::cmdIniOut_Click));
}

void FrmSetting::buildLayoutTab()
{
    QWidget* t = FrameFont;
    Label5 = label(t, QString(), QRect(10, 8, 150, 20));
    Label5->setObjectName(QStringLiteral("Label5"));
    List1 = new QListWidget(t);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(10, 30, 150, 226);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdIniIn = button(t, "cmdIniIn", QStringLiteral("导入配置文件"), QRect(10, 264, 150, 28));
    cmdIniOut = button(t, "cmdIniOut", QStringLiteral("导出配置文件"), QRect(10, 298, 150, 28));

    const int x0 = 172;
    QGroupBox* fontFrame = frame(t, "FrameFontName", QStringLiteral("字体"), QRect(x0, 4, 328, 60));
    label(fontFrame, QStringLiteral("字体"), QRect(10, 28, 32, 20));
    ComboFontName = combo(fontFrame, "ComboFontName", true, QRect(44, 24, 170, 26));
    // The drop-down list is wider than the box, so long font names fit.
    ComboFontName->view()->setMinimumWidth(240);
    label(fontFrame, QStringLiteral("大小"), QRect(226, 28, 32, 20));
    ComboFontSize = combo(fontFrame, "ComboFontSize", true, QRect(258, 24, 62, 26));

    QGroupBox* styleFrame = frame(t, "FrameStyle", QStringLiteral("字形"), QRect(x0, 68, 96, 84));
    ChkBlack = check(styleFrame, "ChkBlack", QStringLiteral("粗体"), QRect(12, 26, 76, 22));
    ChkItalic = check(styleFrame, "ChkItalic", QStringLiteral("斜体"), QRect(12, 54, 76, 22));
    label(t, QStringLiteral("示例文本："), QRect(x0 + 106, 72, 120, 20));
    TxtSample = box(t, "TxtSample", QRect(x0 + 106, 94, 222, 58));
    // The sample box only displays; showSample changes its font, never its text.
    TxtSample->setReadOnly(true);
    TxtSample->setAlignment(Qt::AlignCenter);
    TxtSample->setFocusPolicy(Qt::NoFocus);
    TxtSample->setText(kSample);

    QGroupBox* posFrame = frame(t, "FramePosition", QStringLiteral("位置(毫米)"), QRect(x0, 156, 160, 104));
    label(posFrame, QStringLiteral("左边距"), QRect(10, 32, 50, 20));
    TxtLeft = box(posFrame, "TxtLeft", QRect(62, 28, 86, 26));
    label(posFrame, QStringLiteral("上边距"), QRect(10, 68, 50, 20));
    TxtTop = box(posFrame, "TxtTop", QRect(62, 64, 86, 26));

    QGroupBox* pitchFrame = frame(t, "FramePitch", QStringLiteral("字间距(毫米)"), QRect(x0 + 168, 156, 160, 104));
    label(pitchFrame, QStringLiteral("邮编"), QRect(10, 26, 36, 20));
    TxtCodeSpace = box(pitchFrame, "TxtCodeSpace", QRect(48, 22, 100, 24));
    label(pitchFrame, QStringLiteral("姓名"), QRect(10, 52, 36, 20));
    TxtNameSpace = box(pitchFrame, "TxtNameSpace", QRect(48, 48, 100, 24));
    label(pitchFrame, QStringLiteral("保价"), QRect(10, 78, 36, 20));
    TxtPriceSpace = box(pitchFrame, "TxtPriceSpace", QRect(48, 74, 100, 24));

    QGroupBox* otherFrame = frame(t, "FrameOther", QStringLiteral("其他"), QRect(x0, 264, 328, 62));
    ChkPrint = check(otherFrame, "ChkPrint", QStringLiteral("打印"), QRect(10, 28, 58, 22));
    ChkPrint->setToolTip(QStringLiteral("选择是否打印该选项内容"));
    ChkRight = check(otherFrame, "ChkRight", QStringLiteral("右对齐"), QRect(70, 28, 76, 22));
    // Right alignment starts disabled; showRow enables it for the standard layout's rows 5 and 6
    // only.
    ChkRight->setEnabled(false);
    ChkZhehang = check(otherFrame, "ChkZhehang", QStringLiteral("折行打印"), QRect(148, 28, 90, 22));
    label(otherFrame, QStringLiteral("长度"), QRect(240, 30, 32, 20));
    TxtZhehangLenght = box(otherFrame, "TxtZhehangLenght", QRect(272, 26, 48, 26));

    // The key rule is applied to all six numeric boxes, including the wrap length and the price
    // pitch.
    for (QLineEdit* e : {TxtLeft, TxtTop, TxtCodeSpace, TxtNameSpace, TxtPriceSpace, TxtZhehangLenght})
        KeyRule::millimetres(e);

    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which is ignored.
        if (row >= 0)
            showRow(row);
    });
    // A click on empty space leaves the row selected that the edits go to.
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] {
        if (List1->selectedItems().isEmpty() && List1->currentItem())
            List1->currentItem()->setSelected(true);
    });
    // Stored only on activation, by a choice from the list or Enter; text typed without activating
    // it is not stored.
    connect(ComboFontName, &QComboBox::textActivated, this, [this](const QString& text) {
        store(Fld::FldFont, text);
        showSample(selectedRow());
    });
    connect(ComboFontSize, &QComboBox::textActivated, this, [this](const QString& text) {
        store(Fld::FldSize, text);
        showSample(selectedRow());
    });
    // The check boxes and their layout properties; bold and italic also refresh the sample.
    const struct {
        QCheckBox* box;
        int prop;
        bool sample;
    } checks[] = {
        {ChkBlack, Fld::FldBold, true},        {ChkItalic, Fld::FldItalic, true}, {ChkPrint, Fld::FldPrint, false},
        {ChkRight, Fld::FldRightAlign, false}, {ChkZhehang, Fld::FldWrap, false},
    };
    for (const auto& c : checks) {
        // clicked fires only on a user's click, not on setChecked, so showing a row never writes
        // back into the layout.
        connect(c.box, &QCheckBox::clicked, this, [this, prop = c.prop, sample = c.sample](bool on) {
            store(prop, flag(on));
            if (sample)
                showSample(selectedRow());
        });
    }
    const struct {
        QLineEdit* box;
        int prop;
    } texts[] = {
        {TxtLeft, Fld::FldLeft},             {TxtTop, Fld::FldTop},
        {TxtCodeSpace, Fld::FldDigitPitch},  {TxtNameSpace, Fld::FldCharPitch},
        {TxtZhehangLenght, Fld::FldWrapLen},
    };
    // textEdited is used instead of textChanged, so the setText calls in showRow, such as "0" on
    // disabled rows, are never stored.
    for (const auto& e : texts)
        connect(e.box, &QLineEdit::textEdited, this, [this, prop = e.prop](const QString& text) { store(prop, text); });
    // The price pitch is not a layout cell: it lives in m_pricePitch and is saved to option.ini.
    connect(TxtPriceSpace, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Whole millimetres, a half to the even neighbour; text that is no number keeps the pitch.
        const auto v = CellNumber(text);
        // The bound keeps the conversion inside int. With the default rounding mode, 2.5 gives 2
        // and 3.5 gives 4.
        if (v && std::fabs(*v) < 2147483647.0)
            m_pricePitch = static_cast<int>(std::nearbyint(*v));
    });
}

void FrmSetting::buildDataTab()
{
    QWidget* t = FrameData;
    QGroupBox* sortFrame = frame(t, "FrameSort", QStringLiteral("排序"), QRect(12, 10, 240, 120));
    OptSort[0] = new QRadioButton(QStringLiteral("默认（按导入顺序）"), sortFrame);
    OptSort[0]->setGeometry(12, 26, 210, 22);
    OptSort[1] = new QRadioButton(QStringLiteral("自定义（按字段）"), sortFrame);
    OptSort[1]->setGeometry(12, 54, 210, 22);
    for (QRadioButton* r : OptSort)
        r->setObjectName(QStringLiteral("OptSort"));
    CboSort = combo(sortFrame, "CboSort", false, QRect(32, 82, 120, 26));
    connect(OptSort[0], &QRadioButton::clicked, this, [this] { CboSort->setEnabled(false); });
    connect(OptSort[1], &QRadioButton::clicked, this, [this] { CboSort->setEnabled(true); });

    QGroupBox* excelFrame = frame(t, "FrameExcel", QStringLiteral("EXCEL数据导入"), QRect(12, 140, 240, 100));
    label(excelFrame, QStringLiteral("数据起始行"), QRect(12, 30, 90, 20));
    TxtRow = box(excelFrame, "TxtRow", QRect(104, 26, 120, 26));
    label(excelFrame, QStringLiteral("数据起始列"), QRect(12, 64, 90, 20));
    TxtCol = box(excelFrame, "TxtCol", QRect(104, 60, 120, 26));

    QGroupBox* backupFrame = frame(t, "FrameBackup", QStringLiteral("数据备份"), QRect(264, 10, 236, 64));
    ChkBackup = check(backupFrame, "ChkBackup", QStringLiteral("退出时自动备份数据"), QRect(12, 28, 210, 22));
}

// ---------------------------------------------------------------- loading and showing

QString FrmSetting::FetchLayoutCell(int kind, int field, int prop, const QString& source)
{
    // An empty source means the kind's own layout file; a kind without one gives "".
    QString file = source;
    if (file.isEmpty()) {
        const auto layout = EnvelopeLayoutFile(kind);
        if (!layout)
            return {};
        file = *layout;
    }
    return ModMain::get().Ini.ReadIni(kFont, FieldLayout::key(field, prop), file);
}

FieldLayout FrmSetting::readCells(const QString& source, int* found) const
{
    // 18 fields for kind 0 and below, 8 otherwise, with every cell starting as "".
    FieldLayout cells(m_kind < 1 ? EmsField::Count : StdField::Count);
    QString file = source;
    if (file.isEmpty())
        file = EnvelopeLayoutFile(m_kind).value_or(QString());
    // Keys are listed field by field, so value i belongs to field i / 12 and property i % 12.
    QStringList keys;
    for (int f = 0; f < cells.fieldCount(); ++f)
        for (int p = 0; p < Fld::PropertyCount; ++p)
            keys << FieldLayout::key(f, p);
    QList<bool> present;
    std::optional<QStringList> values;
    if (!file.isEmpty()) {
        try {
            // All keys are read in one call; any exception counts as nothing read.
            values = ProfileFile::getStrings(kFont, keys, file, 128, &present);
        } catch (...) {
            values.reset();
        }
    }
    if (found)
        *found = values ? static_cast<int>(present.count(true)) : 0;
    // When nothing could be read, every cell stays "".
    if (!values)
        return cells;
    for (int f = 0, i = 0; f < cells.fieldCount(); ++f)
        for (int p = 0; p < Fld::PropertyCount; ++p, ++i)
            cells.set(f, p, values->at(i).trimmed());
    return cells;
}

void FrmSetting::loadCells(const QString& source)
{
    m_layout = readCells(source);
    // Only a read of the layout file itself resets the baseline, so refuseUnholdable measures both
    // edits and imports against what is on disk.
    if (source.isEmpty())
        m_fileLayout = m_layout;
}

void FrmSetting::Form_Load(const QString& source)
{
    ModMain& m = ModMain::get();
    const clsINI& ini = m.Ini;
    const QString option = OptionIniPath();

    // Options. A number that is missing or unreadable keeps what the program uses without it.
    ChkBackup->setChecked(ini.ReadInt(QStringLiteral("Autosave"), QStringLiteral("save"), option, 0) == 1);
    TxtCol->setText(ini.ReadIni(QStringLiteral("Envelope"), QStringLiteral("ExcelCol"), option));
    TxtRow->setText(ini.ReadIni(QStringLiteral("Envelope"), QStringLiteral("ExcelRow"), option));
    CboSort->clear();
    for (const char* c : kSortCaptions)
        CboSort->addItem(QString::fromUtf8(c));
    m_sortChoice = ini.ReadInt(QStringLiteral("sort"), QStringLiteral("value"), option, 0);
    m_sortName = ini.ReadIni(QStringLiteral("sort"), QStringLiteral("name"), option);
    // A missing price pitch falls back to ModPreviewPrint's default; the copy is the baseline for
    // telling whether it changed.
    m_pricePitch = ini.ReadInt(QStringLiteral("font"), QStringLiteral("txtpricespace"), option,
                               ModPreviewPrint::DefaultPricePitch);
    m_filePricePitch = m_pricePitch;
    // A saved name that matches no caption leaves the combo with no current item.
    CboSort->setCurrentIndex(CboSort->findText(m_sortName));

    // Only 0 and 1 select a radio button; CboSort is enabled for custom sorting only.
    if (m_sortChoice == 0 || m_sortChoice == 1) {
        OptSort[m_sortChoice]->setChecked(true);
        CboSort->setEnabled(m_sortChoice == 1);
    } else {
        for (QRadioButton* r : OptSort) {
            // An auto-exclusive radio button cannot be unchecked once checked, so exclusivity is
            // switched off around clearing it. CboSort keeps its enabled state.
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
    }

    // An import's cells are used once and dropped, so any later Form_Load reads the layout file
    // again.
    if (m_imported) {
        m_layout = *m_imported;
        m_imported.reset();
    } else {
        loadCells(source);
    }

    ComboFontName->clear();
    // The layouts' own names ("宋体", "黑体" ...) as they are written, then the installed faces.
    QStringList names = FontSubstitution::substitutedNames();
    names += QFontDatabase::families();
    // Empty names and duplicates are removed, so a layout name that is also an installed face
    // appears once.
    names.removeAll(QString());
    names.removeDuplicates();
    ComboFontName->addItems(names);

    // The sizes before row 0 is shown, so that the row's size stays in the box.
    ComboFontSize->clear();
    for (const char* s : kSizes)
        ComboFontSize->addItem(QString::fromLatin1(s));

    {
        // With signals blocked, clearing and refilling the list does not run showRow on a
        // half-filled list.
        const QSignalBlocker block(List1);
        List1->clear();
        List1->addItems(RowTexts(m_kind));
    }
    Label5->setText(EnvelopeName(m_kind));
    if (List1->count() > 0) {
        const QSignalBlocker block(List1);
        // Row 0 is set quietly, and showRow is called directly; with an empty list, showRow's
        // bounds check leaves the controls as they are.
        List1->setCurrentRow(0);
    }
    showRow(0);
}

int FrmSetting::selectedRow() const
{
    // -1 when no row is current.
    return List1->currentRow();
}

void FrmSetting::showRow(int k)
{
    // Rows outside the layout are ignored, which also covers -1.
    if (k < 0 || k >= m_layout.fieldCount())
        return;
    const FieldLayout& L = m_layout;
    const bool standard = isStandard(m_kind);
    ComboFontName->setEditText(L.at(k, Fld::FldFont));
    ComboFontSize->setEditText(L.at(k, Fld::FldSize));
    ChkBlack->setChecked(ticked(L.at(k, Fld::FldBold)));
    ChkItalic->setChecked(ticked(L.at(k, Fld::FldItalic)));
    TxtLeft->setText(L.at(k, Fld::FldLeft));
    TxtTop->setText(L.at(k, Fld::FldTop));
    ChkPrint->setChecked(ticked(L.at(k, Fld::FldPrint)));

    const bool code = isCodeRow(m_kind, k);
    // A row that is not a code row shows a disabled "0" in the digit pitch box, and that value is
    // never stored.
    TxtCodeSpace->setText(code ? L.at(k, Fld::FldDigitPitch) : QStringLiteral("0"));
    TxtCodeSpace->setEnabled(code);

    const bool name = k == 2;
    TxtNameSpace->setText(name ? L.at(k, Fld::FldCharPitch) : QStringLiteral("0"));
    TxtNameSpace->setEnabled(name);

    // Right alignment applies only to the standard layout's sender unit and address rows; other
    // rows keep the previous tick, greyed out.
    const bool right = standard && (k == 5 || k == 6);
    if (right)
        ChkRight->setChecked(ticked(L.at(k, Fld::FldRightAlign)));
    ChkRight->setEnabled(right);

    // Wrapping applies only to rows 0 and 1, the receiver's unit and address, in both layouts.
    const bool wrap = k == 0 || k == 1;
    if (wrap)
        ChkZhehang->setChecked(ticked(L.at(k, Fld::FldWrap)));
    ChkZhehang->setEnabled(wrap);
    TxtZhehangLenght->setText(wrap ? L.at(k, Fld::FldWrapLen) : QStringLiteral("0"));
    TxtZhehangLenght->setEnabled(wrap);

    // The price pitch box is live only on the EMS insured-value row.
    const bool price = !standard && k == EmsField::Insured;
    if (price)
        TxtPriceSpace->setText(QString::number(m_pricePitch));
    TxtPriceSpace->setEnabled(price);

    showSample(k);
}

void FrmSetting::showSample(int k)
{
    const QString name = m_layout.at(k, Fld::FldFont);
    const auto size = CellNumber(m_layout.at(k, Fld::FldSize));
    // A row with no font name is shown in 宋体.
    QFont f(name.isEmpty() ? QStringLiteral("宋体") : name);
    // A size that is not a number, or outside (0, 1638], shows the sample at 20 points; "0" gives
    // 20.
    f.setPointSizeF(size && *size > 0 && *size <= 1638 ? *size : 20.0);
    f.setBold(ticked(m_layout.at(k, Fld::FldBold)));
    f.setItalic(ticked(m_layout.at(k, Fld::FldItalic)));
    TxtSample->setFont(f);
}

void FrmSetting::store(int prop, const QString& value)
{
    // With no current row, the edit is dropped.
    const int k = selectedRow();
    if (k >= 0)
        m_layout.set(k, prop, value);
}

// ---------------------------------------------------------------- OK and Cancel

bool FrmSetting::refuseUnholdable()
{
    // Fields as the layout file holds them are written back as they are; a field the user or an
    // import changed must fit an envelope.
    int field = -1;
    QString problem;
    // Only fields differing from the file are checked, and the scan stops at the first one with a
    // problem.
    for (int f = 0; f < m_layout.fieldCount() && problem.isEmpty(); ++f) {
        bool changed = false;
        for (int p = 0; p < Fld::PropertyCount; ++p)
            changed = changed || m_layout.at(f, p) != m_fileLayout.at(f, p);
        if (changed) {
            problem = LayoutLimits::FieldProblem(m_layout, m_kind, f, true);
            field = f;
        }
    }
    // The price pitch is checked only when it differs from what option.ini held.
    if (problem.isEmpty() && m_pricePitch != m_filePricePitch && !LayoutLimits::PricePitchFits(m_pricePitch)) {
        problem = QStringLiteral("“保价及保价金额”的保价字间距“%1”超出了信封能容纳的范围（%2 到 %3 毫米）。")
                      .arg(m_pricePitch)
                      .arg(-LayoutLimits::PaperMm)
                      .arg(LayoutLimits::PaperMm);
        // EMS jumps to the insured-value row; the standard layout has no such row, so the list is
        // left as it is.
        field = m_kind == 0 ? EmsField::Insured : -1;
    }
    if (problem.isEmpty())
        return false;
    Dialogs::instance().message(this, LayoutLimits::NotSavedText(problem), MsgBox::OKOnly | MsgBox::Exclamation, tip());
    if (field >= 0) {
        // The layout tab is brought forward, and selecting the row shows the offending field
        // through currentRowChanged.
        TabStrip1->setCurrentIndex(0);
        List1->setCurrentRow(field);
    }
    return true;
}

void FrmSetting::ctBtnOK_Click()
{
    if (refuseUnholdable())
        return;
    ModMain& m = ModMain::get();
    const int rows = m_layout.fieldCount();
    // One step per option before the cell writes, then one per field, so EMS runs to 23.
    PBSetting->setRange(0, rows + 5);
    PBSetting->setValue(0);
    PBSetting->setVisible(true);

    const QString option = OptionIniPath();
    QList<ProfileFile::Entry> options;
    options.append({QStringLiteral("Envelope"), QStringLiteral("ExcelCol"), TxtCol->text()});
    PBSetting->setValue(1);
    options.append({QStringLiteral("Envelope"), QStringLiteral("ExcelRow"), TxtRow->text()});
    PBSetting->setValue(2);
    int choice = 0;
    QString sortName = m_sortName;
    // Without the default choice checked, the sort counts as custom and takes the combo's name;
    // this also holds when neither button is checked.
    if (!OptSort[0]->isChecked()) {
        choice = 1;
        sortName = CboSort->currentText();
    }
    options.append({QStringLiteral("sort"), QStringLiteral("value"), QString::number(choice)});
    PBSetting->setValue(3);
    options.append({QStringLiteral("sort"), QStringLiteral("name"), sortName});
    PBSetting->setValue(4);
    options.append({QStringLiteral("Autosave"), QStringLiteral("save"), flag(ChkBackup->isChecked())});
    PBSetting->setValue(5);
    options.append({QStringLiteral("font"), QStringLiteral("txtpricespace"), QString::number(m_pricePitch)});

    QStringList failed;
    // All options are written in one call. Only on success does ModMain take the new sort and the
    // recordset get rebuilt.
    if (m.Ini.WriteIniMany(options, option)) {
        // The main list in the order just saved.
        m_sortChoice = choice;
        m_sortName = sortName;
        m.SortByColumn = choice;
        m.SortColumnName = sortName;
        if (m.DbConn) {
            try {
                m.PostRs = std::make_shared<AddressRecordset>(m.DbConn, choice, sortName);
            } catch (const std::exception&) {
                // A recordset that fails to build leaves PostRs empty, and OnDbRestart is still
                // called.
                m.PostRs.reset();
            }
            if (m.OnDbRestart)
                m.OnDbRestart();
        }
    } else {
        failed << shown(option);
    }

    QList<ProfileFile::Entry> cells;
    for (int f = 0; f < rows; ++f) {
        for (int p = 0; p < Fld::PropertyCount; ++p)
            cells.append({kFont, FieldLayout::key(f, p), m_layout.at(f, p)});
        PBSetting->setValue(5 + f + 1);
    }
    // The cells are written even when the options failed, so one message can list every file that
    // was not written.
    if (const auto file = EnvelopeLayoutFile(m_kind); file && !m.Ini.WriteIniMany(cells, *file))
        failed << shown(*file);
    PBSetting->setVisible(false);

    if (!failed.isEmpty()) {
        Dialogs::instance().message(this,
                                    QStringLiteral("设置没有全部保存，无法写入：\n%1\n\n请检查磁盘空间和文件的写入权限后再按“确定”。")
                                        .arg(failed.join(QLatin1Char('\n'))),
                                    MsgBox::OKOnly | MsgBox::Exclamation, tip());
        // On failure the dialog stays open, so OK can be pressed again once the files are
        // writable.
        return;
    }
    accept();
}

void FrmSetting::ctBtnCancel_Click()
{
    reject();
}

// ---------------------------------------------------------------- file buttons

std::optional<QString> FrmSetting::chooseFile(bool save)
{
    // Created on first use and then kept, with this dialog as its owner.
    if (!m_dialog) {
        m_dialog = std::make_unique<CdlgEx>();
        m_dialog->setHOwner(this);
    }
    CdlgEx& d = *m_dialog;
    d.setCancelError(true);
    // Not a folder here: the dialog opens in the home folder.
    d.setInitDir(save ? QStringLiteral("C:") : QStringLiteral("c:"));
    d.setFilter(kFilter);
    d.setDialogTitle(save ? QStringLiteral("导出配置文件...") : QStringLiteral("导入配置文件..."));
    // A cancelled dialog keeps the name chosen before, so only its answer tells.
    if (!(save ? d.ShowSave() : d.ShowOpen()) || d.FileName().isEmpty())
        return std::nullopt;
    return d.FileName();
}

void FrmSetting::cmdIniOut_Click()
{
    if (const auto chosen = chooseFile(true))
        ExportLayout(*chosen);
}

void FrmSetting::cmdIniIn_Click()
{
    if (const auto chosen = chooseFile(false))
        ImportLayout(*chosen);
}

void FrmSetting::BtnResume_Click()
{
    RestoreDefaults();
}

bool FrmSetting::ExportLayout(const QString& chosen)
{
    QString path = AppPaths::normalize(chosen);
    // The extension test ignores case: "a.SNF" is kept and "a" becomes "a.snf".
    if (!path.endsWith(QLatin1String(".snf"), Qt::CaseInsensitive))
        path += QStringLiteral(".snf");
    QList<ProfileFile::Entry> cells;
    for (int f = 0; f < m_layout.fieldCount(); ++f) {
        for (int p = 0; p < Fld::PropertyCount; ++p)
            cells.append({kFont, FieldLayout::key(f, p), m_layout.at(f, p)});
    }
    // Exports the cells currently being edited, including unsaved edits, not the layout file.
    if (!ModMain::get().Ini.WriteIniMany(cells, path)) {
        Dialogs::instance().message(this,
                                    QStringLiteral("配置文件没有导出：无法写入文件“%1”，请换一个文件名或文件夹。").arg(shown(path)),
                                    MsgBox::OKOnly | MsgBox::Exclamation, tip());
        return false;
    }
    Dialogs::instance().message(this, QStringLiteral("配置文件导出成功!!!  "), MsgBox::OKOnly | MsgBox::Exclamation, tip());
    return true;
}

bool FrmSetting::ImportLayout(const QString& chosen)
{
    const QString path = AppPaths::normalize(chosen);
    const QFileInfo info(path);
    QString problem;
    FieldLayout cells;
    // The checks run in order: the path must be a file, no larger than 1 MB, hold at least one of
    // this kind's Font keys, and pass LayoutLimits as a whole layout.
    if (!info.isFile()) {
        problem = QStringLiteral("找不到文件“%1”，没有导入。").arg(shown(path));
    } else if (info.size() > kMaxLayoutFile) {
        problem = QStringLiteral("文件“%1”不是信封版式配置文件（超过 1 MB），没有导入。").arg(shown(path));
    } else {
        // One read of the file for every cell.
        int found = 0;
        cells = readCells(path, &found);
        if (found == 0) {
            problem = QStringLiteral("文件“%1”不是%2的版式配置文件（[Font] 节中没有它的项目），没有导入。")
                          .arg(shown(path), EnvelopeName(m_kind));
        } else if (const QString bad = LayoutLimits::LayoutProblem(cells, m_kind, true); !bad.isEmpty()) {
            problem = QStringLiteral("文件“%1”没有导入：%2").arg(shown(path), bad);
        }
    }
    if (!problem.isEmpty()) {
        Dialogs::instance().message(this, problem, MsgBox::OKOnly | MsgBox::Exclamation, tip());
        return false;
    }
    // Form_Load takes the imported cells and also reads the options again, so unsaved changes on
    // the data tab and the price pitch go back to option.ini's values; the import stays in memory
    // until OK.
    m_imported = cells;
    Form_Load(path);
    return true;
}

bool FrmSetting::RestoreDefaults()
{
    const auto from = EnvelopeDefaultFile(m_kind);
    const auto to = EnvelopeLayoutFile(m_kind);
    // A kind without a default file or a layout file changes nothing and returns false.
    if (!from || !to)
        return false;
    const bool copied = FileOps::copyFile(*from, *to, FileOps::Overwrite::Silent, this) == FileOps::CopyResult::Done;
    // A failed copy is reported, but the layout file is still read again below.
    if (!copied)
        Dialogs::instance().message(this, QStringLiteral("操作失败"), MsgBox::OKOnly);
    // A default shipped read-only must not leave a layout that OK cannot write.
    const QString target = AppPaths::normalize(*to);
    if (QFileInfo::exists(target))
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
    // Reads the layout file again and resets the baseline; the options and the price pitch keep
    // their edits.
    loadCells(QString());
    {
        const QSignalBlocker block(List1);
        // Row 0 is set quietly and shown directly, as in Form_Load.
        List1->setCurrentRow(0);
    }
    showRow(0);
    return copied;
}
