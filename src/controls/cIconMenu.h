#pragma once
#include "ISubclass.h"
#include "cDottedBrush.h"
#include "cMemDC.h"
#include "cNCMetrics.h"
#include "platform/Picture.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class IconMenuStyle;
class QAction;
class QMenu;
class QStyle;
class QStyleOptionMenuItem;
class QWidget;
class orbxImageList;

// Draws every drop-down menu of one window itself: an icon box (an icon from an image list
// by caption, or the check mark or bullet of a checked item), the caption, the shortcut text
// in its own column, and a highlight. The menus themselves are never changed: the drawing
// goes through a style set on them while attached. Menus must exist (as children of the
// window) when Attach is called.
class cIconMenu : public QObject, public ISubclass {
    Q_OBJECT
public:
    static constexpr quint32 kDefaultColour = 0xFFFFFFFFu; // -1

    // One item of a menu that is open in the current menu loop.
    struct ItemRecord {
        QPointer<QMenu> menu;
        int position = 0;        // among the menu's visible actions
        QAction* action = nullptr;
        QString text;            // as the menu shows it: caption, tab, shortcut
        bool separator = false;
        QString caption;         // before the first tab, "&" included
        QString shortcut;        // after the first tab
        QString accelerator;     // upper-case character after the first "&"
        int captionWidth = 0;    // widest caption of the menu + 1
        int shortcutWidth = 0;   // widest shortcut of the menu + 1; 0 when none has one
    };

    explicit cIconMenu(QObject* parent = nullptr);
    ~cIconMenu() override;

    bool OfficeXpStyle() const { return m_officeXp; }
    void setOfficeXpStyle(bool state) { m_officeXp = state; }
    // The image source; its IconSizeY is the icon size.
    void setImageList(const orbxImageList* list);

    // Icons by exact caption (Latin letters without regard to case); 0-based image indexes.
    long IconIndex(const QString& caption) const;
    long IconIndexForIndex(long item) const;
    // -1 removes the caption's entry.
    void setIconIndex(const QString& caption, long index);
    void IconItemCaptionChanged(const QString& oldCaption, const QString& newCaption);
    long IconItemCount() const { return long(m_icons.size()); }
    void ClearIcons() { m_icons.clear(); }

    // 0 solid, 1 gradient, 2 raised frame.
    long HighlightStyle() const { return m_highlightStyle; }
    void setHighlightStyle(long style) { m_highlightStyle = style; }
    // The stored font, or the system menu font when none is stored.
    QFont Font() const;
    void setFont(const std::optional<QFont>& font);
    Picture BackgroundPicture() const { return m_background; }
    void setBackgroundPicture(const Picture& picture);

    // OLE colours; -1 stands for the default.
    quint32 ActiveMenuForeColor() const;
    void setActiveMenuForeColor(quint32 colour) { m_activeFore = colour; }
    quint32 InActiveMenuForeColor() const;
    void setInActiveMenuForeColor(quint32 colour) { m_inactiveFore = colour; }
    quint32 MenuBackgroundColor() const;
    void setMenuBackgroundColor(quint32 colour) { m_menuBack = colour; }

    void Attach(QWidget* window);
    void Detach();
    QWidget* window() const { return m_window; }

    long MsgResponse() const override;
    void setMsgResponse(long) override {}
    long WindowProc(QObject* hWnd, QEvent* event) override;

    // Caption, shortcut and accelerator of an item text.
    static void StoreItem(ItemRecord& record, const QString& text);
    // The position of the first item of the menu with this accelerator, or'ed with 0x20000;
    // 0 when none has it.
    long MenuChar(const QMenu* menu, const QString& character) const;
    const QList<ItemRecord>& Items() const { return m_items; }
    int ItemHeight() const { return m_itemHeight; }
    int IconSize() const { return m_iconSize; }
    QStyle* style() const;

private:
    friend class IconMenuStyle;

    void InitMenuPopup(QMenu* menu);
    void RestoreMenuItems();
    const ItemRecord* FindItemById(const QMenu* menu, const QAction* action);
    const ItemRecord* FindItemByText(const QMenu* menu, const QString& text, bool separator);
    bool handles(const QMenu* menu) const;
    long iconIndexOrNone(const QString& caption) const;
    qsizetype findIcon(const QString& caption) const;
    void executeItem(QMenu* menu, long answer);
    QList<int> windowMessages() const;

    cMemDC m_work;
    std::optional<cMemDC> m_backSurface;
    cNCMetrics m_metrics;
    cDottedBrush m_dotted;
    QPointer<QWidget> m_window;
    QList<std::pair<QPointer<QMenu>, QPointer<QStyle>>> m_menus;
    quint32 m_activeFore = kDefaultColour;
    quint32 m_inactiveFore = kDefaultColour;
    quint32 m_menuBack = kDefaultColour;
    std::optional<QFont> m_font;
    double m_symbolPointSize = 0;
    Picture m_background;
    long m_highlightStyle = 0;
    QList<ItemRecord> m_items;
    QList<QPointer<QMenu>> m_seenMenus;
    int m_itemHeight = 0;
    QList<std::pair<QString, long>> m_icons;
    QPointer<const orbxImageList> m_list;
    int m_iconSize = 0;
    bool m_officeXp = false;
    IconMenuStyle* m_style = nullptr;
};
