/*
 * Main window of an address-book envelope printer: the constructor builds the menu bar, the hidden
 * tray and pop-up menus, the toolbar with its envelope-kind box, and the address list, and Load
 * then opens the database, fills the list and shows the tray icon. Menu items, toolbar buttons and
 * pop-up entries all lead to the same command slots, which hand the work to PrintCommands,
 * ListCommands, FrmDetail, ModalWindows and DbMaintenance. The item commands follow the list: the
 * current row's selection enables them, and an empty book disables them. Toolbar enabling is
 * mirrored in m_buttonEnabled. Shared state (connection, recordset, sort, current kind, restart
 * callback) lives in ModMain. Load must follow construction. Unload runs once, from closeEvent.
 */
#include "frmmain.h"

#include "AddressListModel.h"
#include "Artwork.h"
#include "ExcelExchange.h"
#include "FrmDetail.h"
#include "ListCommands.h"
#include "ListViewStyle.h"
#include "ModalWindows.h"
#include "PrintCommands.h"
#include "platform/GuardedCall.h"
#include "controls/TrayArea.h"
#include "controls/cIconMenu.h"
#include "controls/orbxImageList.h"
#include "toolbar/ovkToolbar.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "shell/AddressRecordset.h"
#include "shell/AppVersion.h"
#include "shell/Database.h"
#include "shell/DbMaintenance.h"
#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include "Contacts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleHints>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <utility>

// Registers the compiled-in "menuicons" resource so SetupMenuIcons can list ":/menu".
// Q_INIT_RESOURCE cannot be used inside a namespace, so this helper stands outside the anonymous
// one below.
static void loadMenuResources()
{
    Q_INIT_RESOURCE(menuicons);
}

namespace {
// Path of the option file used for the printstate/key kind and the Autosave/save exit-backup flag.
QString optionIni()
{
    return OptionIniPath();
}

// Toolbar: key, tool tip and style (1 button, 2 separator, 0 placeholder) of buttons 1..25.
struct ToolButtonInfo {
    // Key passed to ovkToolbar1_ButtonClick to choose the command; empty for separators and the
    // placeholder, which match no branch there.
    const char* key;
    const char* tip;
    int style;
};
// Entry i-1 describes toolbar button i. Entry 17 (button 18) is the placeholder gap that
// placeEnvelopeBox covers with ComboEnvelope.
const ToolButtonInfo kButtons[frmmain::ButtonCount] = {
    {"View", "查看当前记录", 1}, {"", "", 2}, {"new", "添加一条记录", 1}, {"edit", "修改当前记录", 1},
    {"delete", "删除当前记录", 1}, {"", "", 2}, {"printset", "页边距设置", 1}, {"preview", "preview", 1},
    {"print", "打印选中记录", 1}, {"", "", 2}, {"printAll", "打印全部记录", 1}, {"", "", 2},
    {"printed", "已打印记录", 1}, {"", "", 2}, {"find", "查找记录", 1}, {"codefind", "邮政编码、区号查询", 1},
    {"", "", 2}, {"", "", 0}, {"", "", 2}, {"web", "作者网站", 1}, {"mail", "给作者发邮件", 1},
    {"", "", 2}, {"content", "帮助", 1}, {"", "", 2}, {"exit", "退出", 1},
};
} // namespace

// Builds the widgets only; nothing touches the database until Load runs.
frmmain::frmmain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmmain"));
    setWindowIcon(Artwork::windowIcon());
    setWindowTitle(Artwork::productTitle());
    resize(1000, 640);
    // Buttons 1, 5, 8 and 9 (View, delete, preview, print in kButtons) start disabled until a row
    // is selected. The mirror uses the toolbar's 1-based numbering.
    for (int i = 1; i <= ButtonCount; ++i)
        m_buttonEnabled[i] = !(i == 1 || i == 5 || i == 8 || i == 9);

    // buildToolbar must run before buildList, because buildList puts ovkToolbar1 into the central
    // layout.
    buildMenus();
    buildToolbar();
    buildList();

    // The status bar carries PBDb, the progress bar handed to the Excel import and export. It
    // stays hidden until Load shows it.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    PBDb = new QProgressBar(StatusBar1);
    PBDb->setObjectName(QStringLiteral("PBDb"));
    PBDb->setMaximumWidth(240);
    PBDb->setVisible(false);
    StatusBar1->addWidget(PBDb);
    setStatusBar(StatusBar1);
    StatusBar1->hide();
}

// The restart callback is cleared only when Load installed it, so a later database restart cannot
// reach a destroyed window.
frmmain::~frmmain()
{
    if (m_loaded)
        ModMain::get().OnDbRestart = nullptr;
    if (TrayArea)
        TrayArea->setVisible(false);
}

// ---------------------------------------------------------------- construction

QAction* frmmain::addItem(QMenu* menu, const QString& menuName, int index, const QString& caption,
                          const QKeySequence& shortcut)
{
    // A caption of "-" makes a separator. Every action, separators included, is appended to
    // m_items[menuName], so list position equals creation order. menuItem looks items up by that
    // position, so callers must pass index values 0, 1, 2, … in order for the object name and the
    // position to agree.
    QAction* a = nullptr;
    if (caption == QLatin1String("-")) {
        a = menu->addSeparator();
    } else {
        a = menu->addAction(caption);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
    }
    a->setObjectName(QStringLiteral("%1_%2").arg(menuName).arg(index));
    m_items[menuName].append(a);
    return a;
}

void frmmain::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Creates a menu either in the menu bar or as a free pop-up owned by the window, and registers
    // it in m_menus by name.
    auto make = [this, bar](const QString& name, const QString& title, bool inBar) {
        QMenu* m = inBar ? bar->addMenu(title) : new QMenu(title, this);
        m->setObjectName(name);
        m_menus.insert(name, m);
        return m;
    };

    QMenu* file = make(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"), true);
    // Commands that only open a named modal window go through runWindow; the others connect to
    // slots.
    connect(addItem(file, "FileMenu", 0, QStringLiteral("页面设置")), &QAction::triggered, this,
            [this] { runWindow(QStringLiteral("FrmPrintDLG")); });
    connect(addItem(file, "FileMenu", 1, QStringLiteral("打印地址簿"), QKeySequence(QStringLiteral("Ctrl+P"))),
            &QAction::triggered, this, &frmmain::cmdPrintBook);
    addItem(file, "FileMenu", 2, QStringLiteral("-"));
    // The import gets PBDb for progress and a callback that re-queries the book, so imported rows
    // appear in the list.
    connect(addItem(file, "FileMenu", 3, QStringLiteral("从EXCEL导入地址")), &QAction::triggered, this,
            [this] { ExcelExchange::excelInput(this, PBDb, [this] { RequeryList(); }); });
    connect(addItem(file, "FileMenu", 4, QStringLiteral("导出地址到EXCEL")), &QAction::triggered, this,
            [this] { ExcelExchange::excelOutput(this, PBDb); });
    addItem(file, "FileMenu", 5, QStringLiteral("-"));
    connect(addItem(file, "FileMenu", 6, QStringLiteral("退出")), &QAction::triggered, this, &frmmain::cmdExit);

    QMenu* edit = make(QStringLiteral("Editmenu"), QStringLiteral("编辑(&E)"), true);
    connect(addItem(edit, "Editmenu", 0, QStringLiteral("添加记录"), QKeySequence(QStringLiteral("Ctrl+A"))),
            &QAction::triggered, this, &frmmain::AddRecord);
    connect(addItem(edit, "Editmenu", 1, QStringLiteral("修改记录"), QKeySequence(QStringLiteral("Ctrl+E"))),
            &QAction::triggered, this, &frmmain::EditRecord);
    connect(addItem(edit, "Editmenu", 2, QStringLiteral("删除记录"), QKeySequence(QStringLiteral("Ctrl+D"))),
            &QAction::triggered, this, &frmmain::DeleteSelected);
    addItem(edit, "Editmenu", 3, QStringLiteral("-"));
    connect(addItem(edit, "Editmenu", 4, QStringLiteral("已打印记录")), &QAction::triggered, this,
            [this] { runWindow(QStringLiteral("FrmPrinted")); });
    addItem(edit, "Editmenu", 5, QStringLiteral("-"));
    connect(addItem(edit, "Editmenu", 6, QStringLiteral("查询记录"), QKeySequence(Qt::Key_F3)), &QAction::triggered,
            this, &frmmain::cmdFind);
    connect(addItem(edit, "Editmenu", 7, QStringLiteral("刷新"), QKeySequence(Qt::Key_F5)), &QAction::triggered,
            this, &frmmain::cmdRefresh);
    // Just before the Edit menu opens, its edit and delete items are set from the current row's
    // selection.
    connect(edit, &QMenu::aboutToShow, this, &frmmain::onEditMenuShow);

    QMenu* tool = make(QStringLiteral("ToolMenu"), QStringLiteral("工具(&T)"), true);
    connect(addItem(tool, "ToolMenu", 0, QStringLiteral("压缩数据库")), &QAction::triggered, this,
            &frmmain::cmdCompact);
    connect(addItem(tool, "ToolMenu", 1, QStringLiteral("恢复数据库")), &QAction::triggered, this,
            &frmmain::RestoreDatabase);
    connect(addItem(tool, "ToolMenu", 2, QStringLiteral("备份数据库")), &QAction::triggered, this,
            [this] { runWindow(QStringLiteral("FrmDbBackup")); });
    addItem(tool, "ToolMenu", 3, QStringLiteral("-"));
    connect(addItem(tool, "ToolMenu", 4, QStringLiteral("查询邮政编码、区号"), QKeySequence(Qt::Key_F12)),
            &QAction::triggered, this, [this] { runWindow(QStringLiteral("FrmCode")); });
    connect(addItem(tool, "ToolMenu", 5, QStringLiteral("新旧格式信封对照")), &QAction::triggered, this,
            [this] { runWindow(QStringLiteral("FrmOldEnvelope")); });

    QMenu* option = make(QStringLiteral("Optionmenu"), QStringLiteral("设置(&O)"), true);
    connect(addItem(option, "Optionmenu", 0, QStringLiteral("选项")), &QAction::triggered, this,
            [this] { runWindow(QStringLiteral("FrmSetting")); });
    connect(addItem(option, "Optionmenu", 1, QStringLiteral("用户信息")), &QAction::triggered, this,
            [this] { runWindow(QStringLiteral("FrmOption")); });
    addItem(option, "Optionmenu", 2, QStringLiteral("-"));

    QMenu* help = make(QStringLiteral("HelpMenu"), QStringLiteral("帮助(&H)"), true);
    connect(addItem(help, "HelpMenu", 0, QStringLiteral("内容"), QKeySequence(Qt::Key_F1)), &QAction::triggered,
            this, &frmmain::cmdHelp);
    connect(addItem(help, "HelpMenu", 1, QStringLiteral("在线升级")), &QAction::triggered, this,
            &frmmain::cmdUpdate);
    connect(addItem(help, "HelpMenu", 2, QStringLiteral("网站")), &QAction::triggered, this, &frmmain::cmdWeb);
    addItem(help, "HelpMenu", 3, QStringLiteral("-"));
    connect(addItem(help, "HelpMenu", 4, QStringLiteral("关于...")), &QAction::triggered, this,
            [this] { runWindow(QStringLiteral("FrmAbout")); });

    // The two hidden top menus, shown only as pop-ups.
    m_trayMenu = make(QStringLiteral("SysTrayMenu"), QStringLiteral("托盘"), false);
    connect(addItem(m_trayMenu, "SysTrayMenu", 0, QStringLiteral("主窗口")), &QAction::triggered, this,
            &frmmain::cmdTrayMainWindow);
    connect(addItem(m_trayMenu, "SysTrayMenu", 1, QStringLiteral("升级")), &QAction::triggered, this,
            &frmmain::cmdUpdate);
    addItem(m_trayMenu, "SysTrayMenu", 2, QStringLiteral("-"));
    connect(addItem(m_trayMenu, "SysTrayMenu", 3, QStringLiteral("退出")), &QAction::triggered, this,
            &frmmain::cmdExit);

    m_popMenu = make(QStringLiteral("popmenu"), QStringLiteral("弹出菜单"), false);
    const char* pop[] = {"打印", "-", "打印所有记录", "-", "打印预览", "-", "添加记录", "修改记录",
                         "删除记录", "-", "查询记录", "刷新"};
    // The 12 captions, separators included, are appended in order, so position i matches pop[i].
    // The connects below rely on this: 0 print, 2 print all, 4 preview, 6 add, 7 edit, 8 delete,
    // 10 find, 11 refresh.
    for (int i = 0; i < 12; ++i)
        addItem(m_popMenu, "popmenu", i, QString::fromUtf8(pop[i]));
    connect(menuItem(QStringLiteral("popmenu"), 0), &QAction::triggered, this, &frmmain::PrintSelected);
    connect(menuItem(QStringLiteral("popmenu"), 2), &QAction::triggered, this, &frmmain::PrintAll);
    connect(menuItem(QStringLiteral("popmenu"), 4), &QAction::triggered, this, &frmmain::cmdPreview);
    connect(menuItem(QStringLiteral("popmenu"), 6), &QAction::triggered, this, &frmmain::AddRecord);
    connect(menuItem(QStringLiteral("popmenu"), 7), &QAction::triggered, this, &frmmain::EditRecord);
    connect(menuItem(QStringLiteral("popmenu"), 8), &QAction::triggered, this, &frmmain::DeleteSelected);
    connect(menuItem(QStringLiteral("popmenu"), 10), &QAction::triggered, this, &frmmain::cmdFind);
    connect(menuItem(QStringLiteral("popmenu"), 11), &QAction::triggered, this, &frmmain::cmdRefresh);
    connect(m_popMenu, &QMenu::aboutToShow, this, &frmmain::onPopupShow);

    // Menu shortcuts work while the hidden menus' items stay out of the way.
    for (QMenu* m : {m_trayMenu, m_popMenu})
        for (QAction* a : m->actions())
            a->setShortcutContext(Qt::WidgetShortcut);
}

void frmmain::buildToolbar()
{
    // The toolbar comes from its saved set in the program folder; the envelope box sits in
    // its placeholder gap (button 18).
    ovkToolbar1 = new ovkToolbar(this);
    ovkToolbar1->setObjectName(QStringLiteral("ovkToolbar1"));
    // Alignment and size are set before the saved set is read; the height is fixed below from the
    // first button.
    ovkToolbar1->SetAlign(1);
    ovkToolbar1->resize(1000, 30);
    // fromSet becomes true only when the saved set loads and yields exactly ButtonCount buttons.
    // Otherwise the number-based logic (button 18's gap, enabling by number) would not line up, so
    // the default buttons are rebuilt.
    bool fromSet = false;
    // A failure while reading the saved set is swallowed and leads to the default buttons.
    try {
        bool ok = false;
        const PropertyBag bag =
            ovkToolbar::LoadSavedSet(AppPaths::file(QStringLiteral("toolbar/frmmain_ovkToolbar1.bag")), &ok);
        if (ok) {
            ovkToolbar1->ReadProperties(bag);
            fromSet = ovkToolbar1->ButtonCount() == ButtonCount;
        }
    } catch (const std::exception&) {
    }
    if (!fromSet) {
        // Without its saved set the toolbar still has its 25 buttons, without pictures.
        try {
            // InitProperties resets the toolbar before the buttons are added from kButtons.
            ovkToolbar1->InitProperties();
            ovkToolbar1->SetFont(QFont(QStringLiteral("宋体"), 9));
            // Each button takes its key, style and tip from kButtons[i-1] and its starting enabled
            // state from m_buttonEnabled[i]. The placeholder gets width 110, the fixed width of
            // ComboEnvelope.
            for (int i = 1; i <= ButtonCount; ++i) {
                const ToolButtonInfo& b = kButtons[i - 1];
                ovkToolbar1->AddButtonEx(QString::fromLatin1(b.key), b.style, Picture(), QString::fromUtf8(b.tip),
                                         0xFF00FF, true, QString(), false, m_buttonEnabled[i],
                                         b.style == tbbsPlaceholder ? 110.0f : 0.0f);
            }
        } catch (const std::exception&) {
        }
    }
    // The height is at least 30 px, or the first button's client height plus 4. Example: a 28 px
    // button gives 32.
    int height = 30;
    try {
        if (ovkToolbar1->ButtonCount() >= 1)
            height = std::max(height, int(ovkToolbar1->Button(1)->ClientHeight) + 4);
    } catch (const std::exception&) {
    }
    ovkToolbar1->setFixedHeight(height);
    // Each button click first re-evaluates button 1, then runs the command unless it is the second
    // half of a double click on print or printAll.
    connect(ovkToolbar1, &ovkToolbar::ButtonClick, this, [this](int index, const QString& key) {
        ovkToolbar1_Click();
        if (!isRepeatedPrintClick(key))
            ovkToolbar1_ButtonClick(index, key);
    });
    // A plain click on the toolbar also refreshes button 1 from the list's selection.
    connect(ovkToolbar1, &ovkToolbar::Click, this, &frmmain::ovkToolbar1_Click);

    // A child of the toolbar, placed by hand over button 18's gap rather than by a layout.
    ComboEnvelope = new QComboBox(ovkToolbar1);
    ComboEnvelope->setObjectName(QStringLiteral("ComboEnvelope"));
    ComboEnvelope->setEditable(true);
    // The user may type, but typed text is never added as an item. onEnvelopeText accepts only
    // texts that map to a kind.
    ComboEnvelope->setInsertPolicy(QComboBox::NoInsert);
    ComboEnvelope->setFixedWidth(110);
    ComboEnvelope->setFont(QFont(QStringLiteral("宋体"), 9));
    // The filter lets the Edit menu's shortcuts beat the box's own Ctrl+A/E/D handling.
    ComboEnvelope->installEventFilter(this);
    connect(ComboEnvelope, &QComboBox::currentTextChanged, this, &frmmain::onEnvelopeText);
    connect(ComboEnvelope, &QComboBox::textActivated, this, &frmmain::onEnvelopeText);
    // The toolbar filter repositions the box on resize or show and records mouse press and release
    // times for isRepeatedPrintClick.
    ovkToolbar1->installEventFilter(this);
    placeEnvelopeBox();
}

// Puts the box at button 18's left edge (4 px if the toolbar has fewer buttons) and centres it
// vertically. Its height is the size hint, capped at the toolbar height minus 2. Example: toolbar
// 30 px, hint 22 gives h 22 and top 4.
void frmmain::placeEnvelopeBox()
{
    int left = 4;
    try {
        if (ovkToolbar1->ButtonCount() >= 18)
            left = int(ovkToolbar1->Button(18)->ClientLeft);
    } catch (const std::exception&) {
    }
    const int h = std::min(ComboEnvelope->sizeHint().height(), ovkToolbar1->height() - 2);
    ComboEnvelope->setGeometry(left, (ovkToolbar1->height() - h) / 2, 110, h);
}

void frmmain::buildList()
{
    auto* central = new QWidget(this);
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(ovkToolbar1);
    // The list stands 60 twips (4 px) from the left and is 270 twips (18 px) narrower than
    // the window with its two 4-pixel borders: 6 px are left on the right.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 6, 0);
    col->addLayout(row, 1);

    ListView1 = new QTableView(central);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    m_model = new AddressListModel(this);
    ListView1->setModel(m_model);
    ListView1->setFont(QFont(QStringLiteral("宋体"), 9));
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setWordWrap(false);
    ListView1->setTabKeyNavigation(false);
    // No built-in context menu; the pop-up is opened from eventFilter on a right-button release
    // instead.
    ListView1->setContextMenuPolicy(Qt::NoContextMenu);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 px.
    ListView1->verticalHeader()->setDefaultSectionSize(QFontMetrics(ListView1->font()).height() + 6);
    ListView1->horizontalHeader()->setHighlightSections(false);
    // Headers cannot be clicked, so the list is never re-sorted from the header. The order comes
    // from the recordset's sort settings.
    ListView1->horizontalHeader()->setSectionsClickable(false);
    ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListView1->horizontalHeader()->setStretchLastSection(false);
    // Starting widths come from each column's relative width converted from twips. fitColumns
    // replaces them once the viewport has a size.
    for (int c = 0; c < AddressListModel::ColumnCount; ++c)
        ListView1->setColumnWidth(c, Twips::px(AddressListModel::relativeWidth(c)));
    // The Id column stays hidden but holds the record id that clickedRecordId reads.
    ListView1->setColumnHidden(AddressListModel::Id, true);
    // The viewport filter records the last release position, opens the pop-up and refits the
    // columns on resize.
    ListView1->viewport()->installEventFilter(this);
    row->addWidget(ListView1);
    setCentralWidget(central);
    // Both current-row changes and selection changes go to ListView1_Click, so keyboard moves and
    // Ctrl-click toggles also update enabling.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmmain::ListView1_Click);
    // A double click views the record; clickedRecordId uses the release position that eventFilter
    // stored for that click.
    connect(ListView1, &QTableView::doubleClicked, this, &frmmain::ViewRecord);
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &frmmain::ListView1_Click);
}

// The tray object is created once. Later calls only refresh its icon, tool tip and visibility.
void frmmain::buildTray()
{
    if (!TrayArea) {
        TrayArea = new ::TrayArea(this, Ambient {QStringLiteral("TrayArea"), true});
        TrayArea->setObjectName(QStringLiteral("TrayArea"));
        TrayArea->setContextMenu(m_trayMenu);
        connect(TrayArea, &TrayArea::MouseDown, this, [this](int button) {
            // Button 2 is the right button. The check keeps a second pop-up from opening over one
            // the desktop already shows.
            if (button == 2 && !m_trayMenu->isVisible()) // the desktop may have shown it already
                m_trayMenu->popup(QCursor::pos());
        });
    }
    TrayArea->setIcon(Picture::icon(windowIcon().pixmap(32, 32).toImage()));
    TrayArea->setToolTip(Artwork::productTitle());
    TrayArea->setVisible(true);
}

// ---------------------------------------------------------------- load

bool frmmain::openDatabase()
{
    // The callback clears RestorePath before showing FrmComeback, so closing that window without a
    // choice returns an empty path to OpenAtStartup.
    return DbMaintenance::OpenAtStartup(
        [this] {
            ModMain::get().RestorePath.clear();
            ModalWindows::show(QStringLiteral("FrmComeback"), this);
            return ModMain::get().RestorePath;
        },
        this);
}

// Returns false when the database cannot be opened or the recordset cannot be built. m_loaded then
// stays false, so Unload skips the exit backup and the kind save.
bool frmmain::Load()
{
    ModMain& mm = ModMain::get();
    clsINI& ini = mm.Ini;
    // 1. The database.
    if (!openDatabase())
        return false;
    // 2. Caption.
    setWindowTitle(Artwork::productTitle() + QStringLiteral("  版本: ") + AppVersion::text());
    // 3. Sort values and the address book.
    DbMaintenance::LoadSortSettings();
    try {
        // The recordset is built with the sort column and name that LoadSortSettings just loaded.
        mm.PostRs = std::make_shared<AddressRecordset>(mm.DbConn, mm.SortByColumn, mm.SortColumnName);
    } catch (const std::exception& e) {
        Dialogs::instance().message(this, QStringLiteral("无法读取地址簿：%1").arg(QString::fromLocal8Bit(e.what())),
                                    MsgBox::OKOnly | MsgBox::Critical, QStringLiteral("提示"));
        return false;
    }
    // 4. The envelope box.
    {
        // Signals are blocked while the box is filled, so the intermediate text changes do not
        // touch CurrentKind.
        const QSignalBlocker block(ComboEnvelope);
        ComboEnvelope->clear();
        for (int k = 0; k < EnvelopeKindCount; ++k)
            ComboEnvelope->addItem(EnvelopeBoxText(k));
    }
    // Adding the first item already made index 0 current while signals were blocked, so this emits
    // nothing. onEnvelopeText is therefore called directly to set CurrentKind from item 0.
    ComboEnvelope->setCurrentIndex(0);
    onEnvelopeText(ComboEnvelope->currentText());
    // 5. Status bar.
    StatusBar1->show();
    // 6. Menu pictures and the list.
    SetupMenuIcons();
    // Fills the list from the new recordset; empty-book disabling also runs here.
    RefillList();
    // 7. Tray icon.
    buildTray();
    // 8. Platform check.
    CheckNT();
    // 9. The kind in use last time.
    applyStartupKind();
    // 10. Empty book.
    UpdateEmptyState();
    // 11. Paper orientation.
    mm.PaperOrientation = ini.ReadInt(QStringLiteral("Autosave"), QStringLiteral("PrintOrientation"),
                                      AppPaths::programFolder() + QStringLiteral("/option.ini"), 1);
    // Installed last, so DbRestart refills this list only after loading succeeded. The destructor
    // removes it.
    mm.OnDbRestart = [this] {
        RefillList();
        UpdateEmptyState();
    };
    m_loaded = true;
    return true;
}

// Reads the kind saved by Unload. Only an integer that IsEnvelopeKind accepts is used, as a combo
// index; this relies on the items being added in kind order 0..EnvelopeKindCount-1 as in Load. The
// change signal then updates CurrentKind. Missing or invalid text leaves item 0.
void frmmain::applyStartupKind()
{
    const QString text = ModMain::get().Ini.ReadIni(QStringLiteral("printstate"), QStringLiteral("key"), optionIni());
    bool ok = false;
    const int kind = text.toInt(&ok);
    if (ok && IsEnvelopeKind(kind))
        ComboEnvelope->setCurrentIndex(kind);
}

// IsNT is always set to true, so Tool menu item 0 (compact) is always visible, and ListHeightPad
// is always 0.
void frmmain::CheckNT()
{
    // Compaction works on every system here.
    ModMain::get().IsNT = true;
    ListHeightPad = 0;
    if (QAction* a = menuItem(QStringLiteral("ToolMenu"), 0))
        a->setVisible(ModMain::get().IsNT);
}

void frmmain::SetupMenuIcons()
{
    // The 18 menu pictures, numbered by their file names.
    if (!orbxImageList1) {
        // The image list is built only on the first call. Every SVG under ":/menu" is taken in
        // file-name order and rendered into a 16×16 transparent cell.
        orbxImageList1 = new orbxImageList(this);
        orbxImageList1->setObjectName(QStringLiteral("orbxImageList1"));
        orbxImageList1->InitProperties();
        loadMenuResources();
        QStringList files = QDir(QStringLiteral(":/menu")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            QImage cell(16, 16, QImage::Format_ARGB32_Premultiplied);
            cell.fill(Qt::transparent);
            QSvgRenderer svg(QStringLiteral(":/menu/") + f);
            QPainter p(&cell);
            p.setRenderHint(QPainter::Antialiasing);
            svg.render(&p);
            p.end();
            orbxImageList1->AddFromHandle(cell.convertToFormat(QImage::Format_ARGB32), orbxImageList::Icon);
        }
    }
    // The icon menu is rebuilt on each call, and the previous one is deleted first, so repeated
    // calls do not stack handlers.
    delete MenuIcons;
    MenuIcons = new cIconMenu(this);
    MenuIcons->Attach(this);
    MenuIcons->setImageList(orbxImageList1);
    static const struct {
        const char* caption;
        int picture;
    } icons[] = {{"页面设置", 1}, {"打印地址簿", 7}, {"添加记录", 12}, {"修改记录", 11},
                 {"删除记录", 10}, {"已打印记录", 2}, {"查询记录", 9}, {"刷新", 8},
                 {"查询邮政编码、区号", 6}, {"选项", 4}, {"用户信息", 15}, {"打印", 7},
                 {"打印所有记录", 18}, {"打印预览", 17}, {"内容", 3}, {"在线升级", 13}};
    // Each caption gets a picture number, which ItemIndex maps into the image list; the numbers
    // follow the file-name order loaded above.
    for (const auto& icon : icons) {
        try {
            MenuIcons->setIconIndex(QString::fromUtf8(icon.caption), orbxImageList1->ItemIndex(icon.picture));
        } catch (const std::exception&) {
            // a missing picture leaves the item without one
        }
    }
}

// ---------------------------------------------------------------- list

void frmmain::RefillList()
{
    // Runs first so an empty book disables its item commands. This only ever disables; re-enabling
    // comes from ListView1_Click.
    UpdateEmptyState();
    const auto& rs = ModMain::get().PostRs;
    // Without a recordset the model is emptied rather than left with old rows.
    if (rs)
        m_model->refill(*rs);
    else
        m_model->clear();
    // The list style is reapplied after each refill.
    SetListViewStyle(ListView1);
}

void frmmain::RequeryList()
{
    ModMain& mm = ModMain::get();
    // Without a connection the list is left as it is.
    if (!mm.DbConn)
        return;
    try {
        // A fresh recordset with the current sort. If it fails, PostRs becomes null and RefillList
        // shows an empty list.
        mm.PostRs = std::make_shared<AddressRecordset>(mm.DbConn, mm.SortByColumn, mm.SortColumnName);
    } catch (const std::exception&) {
        mm.PostRs.reset();
    }
    RefillList();
}

void frmmain::UpdateEmptyState()
{
    const auto& rs = ModMain::get().PostRs;
    // Returns at once when the book has records, leaving enabling to the selection handlers.
    if (rs && rs->recordCount() > 0)
        return;
    // menuItems matches every menu, so this disables the edit and delete items in both the Edit
    // menu and the pop-up.
    for (const QString& caption : {QStringLiteral("修改记录"), QStringLiteral("删除记录")})
        for (QAction* a : menuItems(caption))
            a->setEnabled(false);
    // Only the pop-up's print and preview items are matched here, by caption.
    for (const QString& caption : {QStringLiteral("打印"), QStringLiteral("打印预览")})
        for (QAction* a : m_popMenu->actions())
            if (a->text() == caption)
                a->setEnabled(false);
    // Buttons View, edit, delete and preview (kButtons 1, 4, 5, 8).
    for (int b : {1, 4, 5, 8})
        setButtonEnabled(b, false);
}

void frmmain::DbRestart()
{
    DbMaintenance::DbRestart(this); // refills through ModMain::OnDbRestart
}

void frmmain::RestoreDatabase()
{
    ModMain::get().RestorePath.clear(); // a window that fails to open chooses nothing
    runWindow(QStringLiteral("FrmComeback"));
    DbMaintenance::RestoreFrom(ModMain::get().RestorePath, this);
}

// ---------------------------------------------------------------- enabling

bool frmmain::ButtonEnabled(int index) const
{
    if (index < 1 || index > ButtonCount)
        return false;
    try {
        if (index <= ovkToolbar1->ButtonCount())
            return ovkToolbar1->ButtonEnabled(index);
    } catch (const std::exception&) {
    }
    return m_buttonEnabled[index];
}

void frmmain::setButtonEnabled(int index, bool on)
{
    if (index < 1 || index > ButtonCount)
        return;
    // The mirror is updated even when the toolbar lacks the button or throws, so ButtonEnabled
    // stays consistent.
    m_buttonEnabled[index] = on;
    try {
        if (index <= ovkToolbar1->ButtonCount())
            ovkToolbar1->SetButtonEnabled(index, on);
    } catch (const std::exception&) {
    }
}

bool frmmain::hasSelectedItem(bool* selected) const
{
    // With no current index this returns false and leaves *selected untouched, which is why
    // callers initialise it to false.
    const QModelIndex cur = ListView1->currentIndex();
    if (!cur.isValid())
        return false;
    *selected = ListView1->selectionModel()->isRowSelected(cur.row(), QModelIndex());
    return true;
}

void frmmain::ovkToolbar1_Click()
{
    bool selected = false;
    // Button 1 (View) follows whether the current row is selected; with no current row it keeps
    // its state.
    if (hasSelectedItem(&selected))
        setButtonEnabled(1, selected);
}

void frmmain::onEditMenuShow()
{
    bool selected = false;
    if (!hasSelectedItem(&selected))
        return;
    // Edit menu items 1 and 2 are edit and delete; add stays enabled.
    menuItem(QStringLiteral("Editmenu"), 1)->setEnabled(selected);
    menuItem(QStringLiteral("Editmenu"), 2)->setEnabled(selected);
}

void frmmain::ListView1_Click()
{
    bool selected = false;
    if (!hasSelectedItem(&selected))
        return;
    // Pop-up items print, preview, edit and delete, and buttons View, edit, delete, preview and
    // print, all follow the current row's selection.
    for (int i : {0, 4, 7, 8})
        menuItem(QStringLiteral("popmenu"), i)->setEnabled(selected);
    for (int b : {1, 4, 5, 8, 9})
        setButtonEnabled(b, selected);
}

void frmmain::onPopupShow()
{
    // The pop-up's opening enables the same items as the list's click.
    ListView1_Click();
}

void frmmain::onEnvelopeText(const QString& text)
{
    // Text that maps to no kind, such as a partly typed entry, leaves CurrentKind unchanged.
    if (auto kind = EnvelopeKindOfBoxText(text))
        ModMain::get().CurrentKind = *kind;
}

// ---------------------------------------------------------------- commands

bool frmmain::isRepeatedPrintClick(const QString& key)
{
    // The toolbar raises a click on every release, so a double click would print twice.
    const std::optional<quint64> at = std::exchange(m_toolbarRelease, std::nullopt);
    // m_toolbarRelease is set by eventFilter on a left release and taken here, so each release is
    // judged once. A click with no recorded release is never treated as a repeat.
    if (!at || (key != QLatin1String("print") && key != QLatin1String("printAll")))
        return false;
    const auto last = m_lastPrintClick.constFind(key);
    const quint64 interval = quint64(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    // A repeat is a release of the same key within the double-click interval of the last accepted
    // one; a suppressed click's time is not stored. Example with a 500 ms interval: releases at 0,
    // 300 and 600 ms print, skip (300 < 500) and print (600 ≥ 500). A timestamp earlier than the
    // stored one is not a repeat.
    if (last != m_lastPrintClick.cend() && *at >= *last && *at - *last < interval)
        return true;
    m_lastPrintClick.insert(key, *at);
    return false;
}

void frmmain::ovkToolbar1_ButtonClick(int index, const QString& key)
{
    // Disabled buttons do nothing, checked by number before the key is matched.
    if (!ButtonEnabled(index))
        return;
    if (key == QLatin1String("exit"))
        cmdExit();
    else if (key == QLatin1String("content"))
        cmdHelp();
    else if (key == QLatin1String("web"))
        cmdWeb();
    else if (key == QLatin1String("mail"))
        cmdMail();
    else if (key == QLatin1String("print")) {
        // Print runs only when the current row is selected; printAll runs unconditionally.
        bool selected = false;
        if (hasSelectedItem(&selected) && selected)
            PrintSelected();
    } else if (key == QLatin1String("printAll"))
        PrintAll();
    else if (key == QLatin1String("printset"))
        runWindow(QStringLiteral("FrmPrintDLG"));
    else if (key == QLatin1String("preview"))
        cmdPreview();
    else if (key == QLatin1String("View"))
        ViewRecord();
    else if (key == QLatin1String("new"))
        AddRecord();
    else if (key == QLatin1String("edit"))
        EditRecord();
    else if (key == QLatin1String("delete"))
        DeleteSelected();
    else if (key == QLatin1String("find"))
        cmdFind();
    else if (key == QLatin1String("codefind"))
        runWindow(QStringLiteral("FrmCode"));
    else if (key == QLatin1String("printed"))
        runWindow(QStringLiteral("FrmPrinted"));
}

void frmmain::CollectSelected()
{
    PrintCommands::CollectSelected(*ListView1, this);
}

void frmmain::CollectAll()
{
    PrintCommands::CollectAll(*ListView1, this);
}

void frmmain::PrintSelected()
{
    // Printing the selection runs inside ControlCodes::runGuarded with this window.
    ControlCodes::runGuarded(this, [this] { PrintCommands::PrintSelected(*ListView1, this); });
}

void frmmain::PrintAll()
{
    ControlCodes::runGuarded(this, [this] { PrintCommands::PrintAll(*ListView1, this); });
}

std::optional<qint64> frmmain::clickedRecordId() const
{
    // Uses the position of the last mouse release on the viewport, stored by eventFilter. A
    // release on empty space (for example below the last row) gives no id, even when a row is
    // selected.
    const QPoint at(qRound(ListMouseX), qRound(ListMouseY));
    if (!ListView1->indexAt(at).isValid())
        return std::nullopt;
    const QModelIndex cur = ListView1->currentIndex();
    if (!cur.isValid() || !ListView1->selectionModel()->isRowSelected(cur.row(), QModelIndex()))
        return std::nullopt;
    bool ok = false;
    // The id is read as text from the hidden Id column; text that is not an integer gives no
    // record.
    const qint64 id = m_model->text(cur.row(), AddressListModel::Id).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

void frmmain::ViewRecord()
{
    // The refill callback refreshes the list once the detail window has finished with the record.
    if (const auto id = clickedRecordId())
        FrmDetail::Run(this, FrmDetail::Mode::View, *id, [this] { RefillList(); });
}

void frmmain::EditRecord()
{
    if (const auto id = clickedRecordId())
        FrmDetail::Run(this, FrmDetail::Mode::Edit, *id, [this] { RefillList(); });
}

void frmmain::AddRecord()
{
    // Id 0 is passed because Add mode has no existing record.
    FrmDetail::Run(this, FrmDetail::Mode::Add, 0, [this] { RefillList(); });
}

void frmmain::DeleteSelected()
{
    // Uses the same click-position and selection rule as view and edit.
    if (!clickedRecordId())
        return;
    ControlCodes::runGuarded(this, [this] {
        if (ListCommands::DeleteSelected(*ListView1, this))
            RequeryList(); // the book as stored, unfiltered
        // Enabling is refreshed whether or not anything was deleted.
        UpdateEmptyState();
        ListView1_Click();
    });
}

void frmmain::cmdFind()
{
    runWindow(QStringLiteral("FrmFind"));
}

void frmmain::cmdPrintBook()
{
    ControlCodes::runGuarded(this, [this] { ListCommands::PrintAddressBook(*ListView1, this); });
}

void frmmain::runWindow(const QString& name)
{
    ModalWindows::show(name, this);
}

void frmmain::cmdPreview()
{
    // The preview itself tells the user when nothing was selected.
    CollectSelected();
    runWindow(QStringLiteral("FrmPreview"));
}

void frmmain::cmdExit()
{
    // Closing runs closeEvent, which performs Unload.
    close();
}

void frmmain::cmdRefresh()
{
    // Clearing the filter may first write a pending edit to the database.
    ControlCodes::runGuarded(this, [this] {
        auto& rs = ModMain::get().PostRs;
        if (rs)
            rs->clearFilter();
        // The model is cleared before the refill, so no rows from the filtered view remain.
        m_model->clear();
        RefillList();
    });
}

void frmmain::cmdHelp()
{
    // A missing help file is reported directly. The launcher is given the same failure message in
    // case the page cannot be opened.
    const QString page = AppPaths::file(QStringLiteral("help/index.html"));
    const auto failed = [this, page] {
        Dialogs::instance().message(this, QStringLiteral("无法打开帮助文件：%1").arg(QDir::toNativeSeparators(page)),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
    };
    if (!QFileInfo::exists(page))
        failed();
    else
        Launcher::instance().open(page, this, failed);
}

void frmmain::cmdWeb()
{
    // The address comes from the current Contacts and is trimmed; an empty one is reported instead
    // of opened.
    const QString url = Contacts::current().web.trimmed();
    if (url.isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("本程序没有设置网站地址。"),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
        return;
    }
    Launcher::instance().open(url, this, [this, url] {
        Dialogs::instance().message(this, QStringLiteral("无法打开网页：%1").arg(url),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
    });
}

void frmmain::cmdMail()
{
    const QString mail = Contacts::current().mail.trimmed();
    if (mail.isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("本程序没有设置邮件地址。"),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
        return;
    }
    // The trimmed address is opened as a mailto URL; a launcher failure shows that URL.
    const QString url = QStringLiteral("mailto:") + mail;
    Launcher::instance().open(url, this, [this, url] {
        Dialogs::instance().message(this, QStringLiteral("无法新建邮件：%1").arg(url),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
    });
}

void frmmain::cmdUpdate()
{
    const QString program = AppPaths::file(QStringLiteral("update"));
    // Minimized with the focus: the updater reads this from the environment it inherits.
    qputenv("ENVPRINT_UPDATE_MINIMIZED", "1");
    // The updater is started only when the file is executable. The variable is removed right after
    // the attempt, so programs started later do not inherit it.
    const bool started = QFileInfo(program).isExecutable() && Launcher::instance().startProgram(program, {});
    qunsetenv("ENVPRINT_UPDATE_MINIMIZED");
    if (!started)
        Dialogs::instance().message(this, QStringLiteral("无法启动升级程序：%1").arg(QDir::toNativeSeparators(program)),
                                    MsgBox::OKOnly | MsgBox::Exclamation, QStringLiteral("提示"));
}

void frmmain::cmdCompact()
{
    DbMaintenance::CompactDatabase(this);
}

void frmmain::cmdTrayMainWindow()
{
    // Acts only when minimized, and restores the window maximized; otherwise nothing happens.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

// ---------------------------------------------------------------- menus

QList<QAction*> frmmain::menuItems(const QString& caption) const
{
    // Collects every non-separator action in every menu whose text equals caption, so one caption
    // can return items from several menus.
    QList<QAction*> out;
    for (const QList<QAction*>& list : m_items)
        for (QAction* a : list)
            if (!a->isSeparator() && a->text() == caption)
                out << a;
    return out;
}

QAction* frmmain::menuItem(const QString& menuName, int index) const
{
    const QList<QAction*> list = m_items.value(menuName);
    // Returns null for an unknown menu name or an out-of-range position.
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

QMenu* frmmain::menu(const QString& menuName) const
{
    return m_menus.value(menuName);
}

// ---------------------------------------------------------------- events and unload

bool frmmain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched == ComboEnvelope) {
        // The envelope box keeps the focus at start; the menu's Ctrl+A, Ctrl+E and Ctrl+D win over its
        // own select-all and end-of-line.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the Edit menu's add, edit and delete items are checked, and only while enabled.
        // Ignoring the ShortcutOverride and returning true keeps the box from claiming the key, so
        // the menu shortcut fires.
        const QKeySequence pressed(key->keyCombination());
        for (int i : {0, 1, 2}) {
            const QAction* a = menuItem(QStringLiteral("Editmenu"), i);
            if (a && a->isEnabled() && a->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    // The release position is recorded on every button for clickedRecordId.
    if (ListView1 && watched == ListView1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        ListMouseX = float(me->position().x());
        ListMouseY = float(me->position().y());
        // The pop-up opens on the next event-loop turn, after the view has handled this release,
        // so onPopupShow sees the updated current row and selection.
        if (me->button() == Qt::RightButton)
            QTimer::singleShot(0, this, [this, pos = me->globalPosition().toPoint()] { m_popMenu->popup(pos); });
    } else if (ListView1 && watched == ListView1->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    } else if (watched == ovkToolbar1) {
        // A press clears any stale release time; a left release records the timestamp for the
        // click that follows.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            placeEnvelopeBox();
        else if (event->type() == QEvent::MouseButtonPress)
            m_toolbarRelease.reset();
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_toolbarRelease = static_cast<QMouseEvent*>(event)->timestamp();
    }
    // Nothing is consumed here, so the watched widgets still get every event.
    return QMainWindow::eventFilter(watched, event);
}

void frmmain::changeEvent(QEvent* event)
{
    // Window-state changes are passed through unchanged.
    QMainWindow::changeEvent(event);
}

void frmmain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Columns are fitted on every show, since the viewport width is only final once the window is
    // visible.
    fitColumns();
    // The arrow keys at start move in the list, not through the envelope kinds; the kind box
    // keeps its place in the Tab order.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The view makes its first row current when it gets the focus; that is no click, so
        // the item commands keep their start-up state.
        if (m_model->rowCount() > 0 && !ListView1->currentIndex().isValid()) {
            // Signals are blocked and NoUpdate selects nothing, so ListView1_Click is not
            // triggered and the item commands stay disabled.
            const QSignalBlocker quiet(ListView1->selectionModel());
            ListView1->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
        }
        ListView1->setFocus(Qt::OtherFocusReason);
    }
}

void frmmain::fitColumns()
{
    // The columns share the list's width in their proportions; none is narrower than its
    // header, and the name column holds a four-character name.
    if (isMinimized())
        return;
    // Only the columns ordered before Id are fitted; Id stays hidden.
    constexpr int Count = AddressListModel::Id;
    const int room = ListView1->viewport()->width();
    if (room <= 0)
        return;
    // Cell padding is derived from the style's focus-frame margin.
    const int pad = 2 * (ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView1) + 1) + 2;
    const QFontMetrics cell(ListView1->font());
    const QFontMetrics header(ListView1->horizontalHeader()->font());
    std::array<int, Count> minimum {};
    // Each column's minimum is its header text width plus two paddings.
    for (int c = 0; c < Count; ++c)
        minimum[c] = header.horizontalAdvance(AddressListModel::headerText(c)) + 2 * pad;
    // The name column is also wide enough for a four-character sample name plus padding.
    minimum[AddressListModel::Name] =
        std::max(minimum[AddressListModel::Name], cell.horizontalAdvance(QStringLiteral("欧阳晓明")) + pad);

    // Columns whose share is below their minimum get the minimum; the others share the rest.
    std::array<bool, Count> pinned {};
    std::array<int, Count> width {};
    // Repeats until no new column is pinned, at most one pass per column. Example: room 600,
    // relative widths 2, 1, 1, minimums 100, 200, 100. Pass 1 gives 300, 150, 150 and pins column
    // 1. Pass 2 shares 400 by 2:1 to give 266, 200, 133, with no new pin.
    for (bool changed = true; changed;) {
        changed = false;
        int rest = room, total = 0;
        for (int c = 0; c < Count; ++c) {
            if (pinned[c])
                rest -= minimum[c];
            else
                total += AddressListModel::relativeWidth(c);
        }
        for (int c = 0; c < Count; ++c) {
            width[c] = pinned[c] ? minimum[c]
                                 : (total > 0 ? int(qint64(AddressListModel::relativeWidth(c)) * std::max(0, rest) / total) : 0);
            if (!pinned[c] && width[c] < minimum[c]) {
                pinned[c] = true;
                changed = true;
            }
        }
    }
    // The rounding goes to the widest column, so the columns fill the list exactly.
    int used = 0;
    for (int w : width)
        used += w;
    // In the example the widths sum to 599, so the widest column gets 1 more: 267. When the pinned
    // minimums exceed the room, nothing is taken away and the columns are wider than the viewport.
    if (used < room) {
        const auto widest = std::max_element(width.begin(), width.end()) - width.begin();
        width[widest] += room - used;
    }
    for (int c = 0; c < Count; ++c)
        ListView1->setColumnWidth(c, width[c]);
}

void frmmain::dismissModalWindows()
{
    // Closes the topmost modal window repeatedly, at most 16 times. It stops when none is left or
    // the main window itself is modal.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            break;
        // Dialogs are rejected so their exec loops return; other modal widgets are closed.
        if (auto* dlg = qobject_cast<QDialog*>(modal))
            dlg->reject();
        else
            modal->close();
        // A window that refused to close is hidden, so the next pass moves on to a different one.
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

void frmmain::closeRequest()
{
    dismissModalWindows();
    // Close once the dismissed windows' loops have returned.
    QTimer::singleShot(0, this, [this] { close(); });
}

void frmmain::Unload()
{
    // Later calls do nothing, so repeated close events run the shutdown steps only once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    ModMain& mm = ModMain::get();
    // The exit backup and the kind save run only after a successful Load.
    if (m_loaded) {
        // 1. Exit backup.
        if (mm.Ini.ReadInt(QStringLiteral("Autosave"), QStringLiteral("save"), optionIni(), 0) == 1)
            DbMaintenance::ExitBackup(this); // reports its own failure
        // 2. The kind in use.
        mm.Ini.WriteIni(QStringLiteral("printstate"), QStringLiteral("key"), QString::number(mm.CurrentKind),
                        optionIni());
    }
    // 3. The secondary windows.
    dismissModalWindows();
    // Visible top-level dialogs that are not modal are closed as well.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<QDialog*>(w))
            w->close();
    if (TrayArea)
        TrayArea->setVisible(false);
    // Emitted last, after the tray icon is hidden.
    emit unloaded();
}

void frmmain::closeEvent(QCloseEvent* event)
{
    try {
        // An exception from Unload is swallowed.
        Unload();
    } catch (const std::exception&) {
    }
    // The close is always accepted, so a failed shutdown step never keeps the window open.
    event->accept();
}
