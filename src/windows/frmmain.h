#pragma once
#include <QMainWindow>
#include <QPointer>

#include <QHash>

#include <array>
#include <functional>
#include <optional>

class AddressListModel;
class QAction;
class QComboBox;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTableView;
class TrayArea;
class ovkToolbar;
class cIconMenu;
class orbxImageList;

// The main window of envprint: the toolbar with the envelope-kind box, the address list, the
// status bar, the menus and the tray icon.
class frmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmmain(QWidget* parent = nullptr);
    ~frmmain() override;

    // The window's load. False when the database could not be opened and the user chose not to
    // start with a new one; the window is then unusable and start-up ends.
    bool Load();

    // Rebuilds the list from PostRs (positioned at its first row).
    void RefillList();
    // Reopens PostRs with the load-time sort values and rebuilds the list.
    void RequeryList();
    // On an empty book: disables the edit items and toolbar buttons 1, 4, 5 and 8.
    void UpdateEmptyState();
    // Reopens DbConn and PostRs (after a restore or compaction) and refills the list.
    void DbRestart();
    // Tool menu "恢复数据库".
    void RestoreDatabase();
    void SetupMenuIcons();
    void CheckNT();

    // The unload: exit backup, printstate/key, secondary windows. Runs once; closing the
    // window runs it.
    void Unload();
    bool isUnloaded() const { return m_unloaded; }
    // The updater's close request: modal windows are dismissed, then the window closes.
    void closeRequest();

    // Toolbar buttons by 1-based number.
    static constexpr int ButtonCount = 25;
    bool ButtonEnabled(int index) const;
    void setButtonEnabled(int index, bool on);
    // The toolbar's button event: dispatched on the exact key.
    void ovkToolbar1_ButtonClick(int index, const QString& key);
    // A click anywhere on the toolbar.
    void ovkToolbar1_Click();
    // The list's click (also a selection made with the keyboard): the item commands follow
    // whether the current item is selected.
    void ListView1_Click();

    // Menu items. Every item with that caption (menus share captions).
    QList<QAction*> menuItems(const QString& caption) const;
    QAction* menuItem(const QString& menuName, int index) const;
    QMenu* menu(const QString& menuName) const;

    QTableView* listView() const { return ListView1; }
    AddressListModel* listModel() const { return m_model; }
    QComboBox* envelopeBox() const { return ComboEnvelope; }
    cIconMenu* menuIcons() const { return MenuIcons; }
    ovkToolbar* toolbar() const { return ovkToolbar1; }

    // The print job from the selected items or from every item, and the two print commands.
    void CollectSelected();
    // The record editor: the address under the last click viewed or edited, or a new one added.
    void ViewRecord();
    void EditRecord();
    void AddRecord();
    // When the last click hit an item: deletes the selected addresses after one question, then
    // lists the whole book again in the load-time order.
    void DeleteSelected();

    void CollectAll();
    void PrintSelected();
    void PrintAll();

    // State of the window as the commands use it (the sort values live in ModMain).
    // The last mouse release over the list (viewport pixels); none yet: (-1, -1), which hits no item.
    float ListMouseX = -1;
    float ListMouseY = -1;
    int ListHeightPad = 0;

signals:
    // The unload has run.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildList();
    void buildTray();
    void placeEnvelopeBox();
    QAction* addItem(QMenu* menu, const QString& menuName, int index, const QString& caption,
                     const QKeySequence& shortcut = QKeySequence());
    void onEnvelopeText(const QString& text);
    void onEditMenuShow();
    void onPopupShow();
    void applyStartupKind();
    bool openDatabase();
    bool hasSelectedItem(bool* selected) const;
    // The id of the current item when it is selected and the last mouse release over the list
    // hit an item.
    std::optional<qint64> clickedRecordId() const;
    void fitColumns();
    bool isRepeatedPrintClick(const QString& key);
    void runWindow(const QString& name);
    void dismissModalWindows();

    // Commands.
    void cmdPreview();
    void cmdFind();
    void cmdPrintBook();
    void cmdExit();
    void cmdRefresh();
    void cmdHelp();
    void cmdWeb();
    void cmdMail();
    void cmdUpdate();
    void cmdCompact();
    void cmdTrayMainWindow();

    QTableView* ListView1 = nullptr;
    AddressListModel* m_model = nullptr;
    QComboBox* ComboEnvelope = nullptr;
    ovkToolbar* ovkToolbar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    orbxImageList* orbxImageList1 = nullptr;
    cIconMenu* MenuIcons = nullptr;
    QProgressBar* PBDb = nullptr;
    ::TrayArea* TrayArea = nullptr;
    QMenu* m_trayMenu = nullptr;
    QMenu* m_popMenu = nullptr;
    QMap<QString, QMenu*> m_menus;
    QMap<QString, QList<QAction*>> m_items;
    std::array<bool, ButtonCount + 1> m_buttonEnabled {};
    bool m_unloaded = false;
    bool m_loaded = false;
    bool m_shownOnce = false;
    // Time stamp of the mouse release that raised the toolbar's current button click, and of
    // the last print and print-all clicks that ran.
    std::optional<quint64> m_toolbarRelease;
    QHash<QString, quint64> m_lastPrintClick;
};
