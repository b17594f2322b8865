/*
 * Draws a window's drop-down menus by putting one IconMenuStyle on each of them and keeping a
 * record of every visible item of each open menu. Attach finds the window's QMenu children,
 * remembers any style they had set themselves, and sends their show, hide and key events, plus the
 * window's font, style and theme changes, to WindowProc through MSubclass. Showing a menu builds
 * its records and column widths in InitMenuPopup, and hiding the last visible one clears them. A
 * plain key press is matched against the accelerators and fires the item. Icons come from a
 * separate list that maps captions to image indexes.
 */
#include "cIconMenu.h"

#include "IconMenuStyle.h"
#include "MSubclass.h"
#include "orbxImageList.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStyleOptionMenuItem>

namespace {

// QMenu builds the option of an item (its text with the shortcut) in a protected member.
struct MenuOptionAccess : QMenu {
    // Goes through a derived type so that the protected QMenu::initStyleOption can be reached on
    // any menu; this fills the option's text as the menu would show it, with the caption, a tab
    // and the shortcut.
    static void init(const QMenu* menu, QStyleOptionMenuItem* option, const QAction* action)
    {
        // The member pointer is typed through the derived class but is called on a plain QMenu,
        // which gives access to the protected member without changing the menu.
        auto member = &MenuOptionAccess::initStyleOption;
        (menu->*member)(option, action);
    }
};

// Events on the attached window that make the system metrics and fonts be read again.
const QList<int> kSettingsMessages = {int(QEvent::FontChange), int(QEvent::StyleChange),
                                      int(QEvent::ThemeChange)};
// Events watched on each attached menu: Show builds its records, Hide may clear them, and KeyPress
// is checked for accelerators.
const QList<int> kMenuMessages = {int(QEvent::KeyPress), int(QEvent::Show), int(QEvent::Hide)};

// Flag or'ed into MenuChar's answer; executeItem keeps only the low 16 bits as the position.
constexpr long kExecute = 0x20000;

// Never returns: it raises a runtime error with the given number and this class as the source.
[[noreturn]] void raiseCollection(long number)
{
    RuntimeError::raise(number, errorSource(QStringLiteral("cIconMenu")));
}

}

cIconMenu::cIconMenu(QObject* parent)
    : QObject(parent)
{
    // The metrics must be read before setFont, which takes the menu font from them when no font is
    // stored.
    m_metrics.GetMetrics();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // m_work starts empty, so the width is only recorded while the height is still 0; setting the
    // height to 24 then creates the surface, for example 1024 x 24 when there is no screen.
    m_work.setWidth(screen ? screen->geometry().width() : 1024);
    m_work.setHeight(24);
    setFont(std::nullopt);
    m_dotted.Create();
    m_style = new IconMenuStyle(this);
    m_style->setParent(this);
}

cIconMenu::~cIconMenu()
{
    Detach();
}

QStyle* cIconMenu::style() const
{
    return m_style;
}

void cIconMenu::setImageList(const orbxImageList* list)
{
    m_list = list;
    // The icon size changes only for a list that has an image list behind it; otherwise the
    // previous size stays.
    if (list && list->hIml())
        m_iconSize = list->IconSizeY();
}

qsizetype cIconMenu::findIcon(const QString& caption) const
{
    // Linear search that ignores case; the first match is returned, which is the only one because
    // setIconIndex never stores a caption twice.
    for (qsizetype i = 0; i < m_icons.size(); ++i) {
        if (m_icons.at(i).first.compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

long cIconMenu::IconIndex(const QString& caption) const
{
    const qsizetype at = findIcon(caption);
    // An unknown caption raises error 5 and does not return a default.
    if (at < 0)
        raiseCollection(5);
    return m_icons.at(at).second;
}

long cIconMenu::IconIndexForIndex(long item) const
{
    // item is 1-based here, so 1 reads the first stored entry; 0 or anything past the count raises
    // error 9.
    if (item < 1 || item > m_icons.size())
        raiseCollection(9);
    return m_icons.at(item - 1).second;
}

void cIconMenu::setIconIndex(const QString& caption, long index)
{
    const qsizetype at = findIcon(caption);
    // -1 is a removal request, and it raises error 5 when the caption has no entry.
    if (index == -1) {
        if (at < 0)
            raiseCollection(5);
        m_icons.removeAt(at);
        return;
    }
    // Setting a caption again removes its entry and appends it at the end, which changes the
    // 1-based order that IconIndexForIndex sees.
    if (at >= 0)
        m_icons.removeAt(at);
    m_icons.append({caption, index});
}

void cIconMenu::IconItemCaptionChanged(const QString& oldCaption, const QString& newCaption)
{
    const qsizetype at = findIcon(oldCaption);
    if (at < 0)
        return;
    const long index = m_icons.at(at).second;
    // Only an entry with a non-negative index moves to the new caption; a negative one stays under
    // the old caption.
    if (index > -1) {
        m_icons.removeAt(at);
        setIconIndex(newCaption, index);
    }
}

long cIconMenu::iconIndexOrNone(const QString& caption) const
{
    const qsizetype at = findIcon(caption);
    return at < 0 ? -1 : m_icons.at(at).second;
}

QFont cIconMenu::Font() const
{
    return m_font ? *m_font : m_metrics.Font(cNCMetrics::MenuFont);
}

void cIconMenu::setFont(const std::optional<QFont>& font)
{
    m_font = font;
    // The symbol size follows the effective font, so clearing the stored font also resizes the
    // symbols to 1.2 times the system menu font.
    m_symbolPointSize = 1.2 * Font().pointSizeF();
}

void cIconMenu::setBackgroundPicture(const Picture& picture)
{
    // A picture without an image drops the surface but keeps m_background, so BackgroundPicture
    // still returns the previous picture.
    if (!picture.hasImage()) {
        m_backSurface.reset();
        return;
    }
    m_background = picture;
    m_backSurface.emplace();
    m_backSurface->CreateFromPicture(picture);
}

quint32 cIconMenu::ActiveMenuForeColor() const
{
    // The default active colour depends on the OfficeXp flag: menu text in that style, and
    // highlight text otherwise.
    if (m_activeFore == kDefaultColour)
        return m_officeXp ? OleColor::MenuText : OleColor::HighlightText;
    return m_activeFore;
}

quint32 cIconMenu::InActiveMenuForeColor() const
{
    return m_inactiveFore == kDefaultColour ? quint32(OleColor::MenuText) : m_inactiveFore;
}

quint32 cIconMenu::MenuBackgroundColor() const
{
    return m_menuBack == kDefaultColour ? quint32(OleColor::Menu) : m_menuBack;
}

void cIconMenu::Attach(QWidget* window)
{
    // Detaching first restores the styles of menus attached before, so calling Attach twice never
    // stacks the styles.
    Detach();
    m_window = window;
    if (!window)
        return;
    for (int message : kSettingsMessages)
        MSubclass::AttachMessage(this, window, message);
    const QList<QMenu*> menus = window->findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        for (int message : kMenuMessages)
            MSubclass::AttachMessage(this, menu, message);
        // The menu's own style is kept only when it set one explicitly; otherwise null is stored
        // and Detach sets null back.
        QStyle* own = menu->testAttribute(Qt::WA_SetStyle) ? menu->style() : nullptr;
        m_menus.append({menu, own});
        menu->setStyle(m_style);
    }
    // The destroy message is hooked last, and WindowProc answers it with Detach.
    MSubclass::AttachMessage(this, window, int(MSubclass::DestroyMessage()));
}

void cIconMenu::Detach()
{
    if (m_window) {
        for (int message : kSettingsMessages)
            MSubclass::DetachMessage(this, m_window, message);
    }
    // Menus already destroyed are null through QPointer and are skipped.
    for (const auto& [menu, own] : std::as_const(m_menus)) {
        if (!menu)
            continue;
        for (int message : kMenuMessages)
            MSubclass::DetachMessage(this, menu, message);
        // The saved style is put back only when the menu still uses this object's style, so a
        // style set by someone else in the meantime is kept.
        if (menu->style() == m_style)
            menu->setStyle(own);
    }
    if (m_window)
        MSubclass::DetachMessage(this, m_window, int(MSubclass::DestroyMessage()));
    m_menus.clear();
    // The item records would refer to menus that are no longer attached, so they are dropped.
    RestoreMenuItems();
}

long cIconMenu::MsgResponse() const
{
    const int message = MSubclass::CurrentMessage();
    if (message == int(QEvent::KeyPress))
        return Consume; // this client calls the menu's own handling itself where it must
    return DefaultBefore;
}

long cIconMenu::WindowProc(QObject* hWnd, QEvent* event)
{
    try {
        const int type = int(event->type());
        // The destroy and settings checks come before the QMenu cast because these messages arrive
        // on the window and not on a menu.
        if (type == int(MSubclass::DestroyMessage())) {
            Detach();
            return 0;
        }
        if (kSettingsMessages.contains(type)) {
            m_metrics.GetMetrics();
            return 0;
        }
        QMenu* menu = qobject_cast<QMenu*>(hWnd);
        if (!menu)
            return 0;
        switch (event->type()) {
        case QEvent::Show:
            InitMenuPopup(menu);
            return 0;
        case QEvent::Hide: {
            bool open = false;
            // A submenu's Hide leaves the records alone while another attached menu is still
            // visible; only closing the last open menu clears them.
            for (const auto& [other, own] : std::as_const(m_menus))
                open = open || (other && other != menu && other->isVisible());
            if (!open)
                RestoreMenuItems();
            return 0;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Shift is allowed, so upper-case and shifted characters still count as plain; Ctrl,
            // Alt or Meta pass the key on untouched.
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (plain && !text.isEmpty() && text.at(0).isPrint()) {
                // MenuChar answers 0 on no match, so only a hit runs the item and returns the
                // answer; everything else goes to the menu's normal key handling.
                const long answer = MenuChar(menu, text);
                if (answer > 0) {
                    executeItem(menu, answer);
                    return answer;
                }
            }
            return MSubclass::CallOldWindowProc(hWnd, event);
        }
        default:
            return 0;
        }
    } catch (...) {
        return 0; // nothing may leave an event handler
    }
}

void cIconMenu::StoreItem(ItemRecord& record, const QString& text)
{
    record.text = text;
    // Only the first tab splits: for "&Open\tCtrl+O" the caption is "&Open", the shortcut is
    // "Ctrl+O" and the accelerator is "O".
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    record.caption = tab < 0 ? text : text.left(tab);
    record.shortcut = tab < 0 ? QString() : text.mid(tab + 1);
    // The character after the first "&", when there is one.
    const qsizetype amp = record.caption.indexOf(QLatin1Char('&'));
    // A trailing "&" has no character after it, so it gives no accelerator.
    if (amp >= 0 && amp + 1 < record.caption.size())
        record.accelerator = record.caption.mid(amp + 1, 1).toUpper();
}

void cIconMenu::InitMenuPopup(QMenu* menu)
{
    if (!menu)
        return;
    // A menu seen before in this menu loop reuses its records by position, so pointers into
    // m_items from earlier searches stay at the same item.
    const bool seen = m_seenMenus.contains(menu);
    if (!seen)
        m_seenMenus.append(menu);

    const QFontMetrics fm(Font());
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    int captionMax = 0;
    int shortcutMax = 0;
    int position = 0;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        QStyleOptionMenuItem option;
        // The text comes from the menu's own option, so it matches what the menu draws, shortcut
        // included.
        MenuOptionAccess::init(menu, &option, action);
        qsizetype at = -1;
        // Records are matched by menu and position among visible actions; hiding an action shifts
        // the positions of those after it.
        if (seen) {
            for (qsizetype i = 0; i < m_items.size() && at < 0; ++i) {
                if (m_items.at(i).menu == menu && m_items.at(i).position == position)
                    at = i;
            }
        }
        if (at < 0) {
            m_items.append(ItemRecord());
            at = m_items.size() - 1;
        }
        ItemRecord& record = m_items[at];
        // Each record is fully reset before it is filled, so values from an earlier action at that
        // position do not carry over.
        record = ItemRecord();
        record.menu = menu;
        record.position = position;
        record.action = action;
        record.separator = action->isSeparator();
        StoreItem(record, option.text);

        // The widths are measured with mnemonics shown, so the "&" itself takes no room.
        captionMax = qMax(captionMax, fm.size(flags, record.caption).width() + 1);
        if (!record.shortcut.isEmpty())
            shortcutMax = qMax(shortcutMax, fm.size(flags, record.shortcut).width() + 1);
        // m_itemHeight is shared by all menus and is set only when a menu has a visible action;
        // the last menu shown decides it.
        m_itemHeight = qMax(fm.height() + 2, m_iconSize - 1);
        ++position;
    }
    // Items gone from the menu since it was first seen lose their records.
    m_items.removeIf([&](const ItemRecord& r) { return r.menu == menu && r.position >= position; });
    // The widest caption and shortcut are known only after the loop, so every record of the menu
    // gets them here.
    for (ItemRecord& record : m_items) {
        if (record.menu == menu) {
            record.captionWidth = captionMax;
            record.shortcutWidth = shortcutMax;
        }
    }
}

void cIconMenu::RestoreMenuItems()
{
    m_items.clear();
    m_seenMenus.clear();
}

long cIconMenu::MenuChar(const QMenu* menu, const QString& character) const
{
    const QString wanted = character.toUpper();
    // The first record in list order wins when two items share an accelerator. For position 3 the
    // answer is 3 | 0x20000, which is 0x20003.
    for (const ItemRecord& record : m_items) {
        if (record.menu == menu && !record.accelerator.isEmpty() && record.accelerator == wanted)
            return record.position | kExecute;
    }
    return 0;
}

void cIconMenu::executeItem(QMenu* menu, long answer)
{
    // For 0x20003 this gives position 3; positions above 0xFFFF would not come back whole.
    const int position = int(answer & 0xFFFF);
    for (const ItemRecord& record : std::as_const(m_items)) {
        if (record.menu != menu || record.position != position)
            continue;
        QAction* action = record.action;
        // The action must still belong to the menu and be enabled; otherwise the key does nothing,
        // and the caller has already consumed it.
        if (!action || !menu->actions().contains(action) || !action->isEnabled())
            return;
        // The menu's own Enter on the item: it triggers it, or opens its submenu.
        menu->setActiveAction(action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The synthetic Return goes to the menu's previous handler directly, which keeps it from
        // coming back through WindowProc.
        MSubclass::CallOldWindowProc(menu, &enter);
        return;
    }
}

bool cIconMenu::handles(const QMenu* menu) const
{
    // Linear search over the menus of the current Attach.
    for (const auto& [m, own] : m_menus) {
        if (m == menu)
            return true;
    }
    return false;
}

const cIconMenu::ItemRecord* cIconMenu::FindItemById(const QMenu* menu, const QAction* action)
{
    if (!action)
        return nullptr;
    // A miss on the first pass rebuilds the menu's records once and searches again; the returned
    // pointer points into m_items, so a later rebuild or RestoreMenuItems can leave it dangling.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ItemRecord& record : std::as_const(m_items)) {
            if (record.menu == menu && record.action == action)
                return &record;
        }
        if (pass == 0)
            InitMenuPopup(const_cast<QMenu*>(menu));
    }
    return nullptr;
}

const cIconMenu::ItemRecord* cIconMenu::FindItemByText(const QMenu* menu, const QString& text, bool separator)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (const ItemRecord& record : std::as_const(m_items)) {
            if (record.menu == menu && record.separator == separator && record.text == text)
                return &record;
        }
        // Like FindItemById, the exact text is searched again after one rebuild.
        if (pass == 0)
            InitMenuPopup(const_cast<QMenu*>(menu));
    }
    // The menu may show an item without its shortcut: match the caption.
    const QString caption = text.section(QLatin1Char('\t'), 0, 0);
    for (const ItemRecord& record : std::as_const(m_items)) {
        if (record.menu == menu && record.separator == separator && record.caption == caption)
            return &record;
    }
    return nullptr;
}
