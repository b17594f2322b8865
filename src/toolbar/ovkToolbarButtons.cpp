// The button collection and the per-button properties of ovkToolbar.
#include "ovkToolbar.h"

#include "LegacyNumber.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QScreen>

// Used by setters that change how much room a button takes (caption, style, placeholder width,
// visibility). The flag is cleared before Refresh so that the redraw sees the layout as stale.
void ovkToolbar::relayout()
{
    m_layoutValid = false;
    Refresh();
}

// Redraws only the button at one position. With withFlag, m_repaintingOne is true exactly while
// RefreshButton runs. It is reset on a normal return and before an error is rethrown, so a failing
// redraw never leaves it set.
void ovkToolbar::repaintOne(int position, bool withFlag)
{
    if (!withFlag) {
        RefreshButton(position, false, false);
        return;
    }
    m_repaintingOne = true;
    try {
        RefreshButton(position, false, false);
    } catch (...) {
        m_repaintingOne = false;
        throw;
    }
    m_repaintingOne = false;
}

// Appends the new button at position ButtonCount + 1 and returns that position. All eleven fields
// are filled before a single Refresh draws the result.
qint16 ovkToolbar::AddButtonEx(const QString& Key, int Style, const Picture& Picture, const QString& ToolTipText,
                               quint32 MaskColor, bool UseMaskColor, const QString& Caption, bool Checked,
                               bool Enabled, float PlaceholderWidth, bool Visible)
{
    // 32767 is the largest qint16, so the count itself can never overflow; error 6 is raised
    // instead.
    if (m_buttonCount >= 32767)
        RaiseError(QStringLiteral("AddButtonEx"), 6, QString());
    ++m_buttonCount;
    // Slot 0 stays unused, so the vector holds count + 1 entries; adding a third button gives a
    // count of 3 and a size of 4.
    m_buttons.resize(static_cast<size_t>(m_buttonCount) + 1);
    // Redraw is held False while the fields are filled, so nothing paints a half-set button.
    const bool redraw = Redraw;
    Redraw = false;
    clsBSButton& b = slot(m_buttonCount, "AddButtonEx");
    b.Key = Key;
    b.Style = Style;
    b.setAPicture(0, Picture);
    b.ToolTipText = ToolTipText;
    b.MaskColor = MaskColor;
    b.UseMaskColor = UseMaskColor;
    b.Caption = Caption;
    b.Checked = Checked;
    b.Enabled = Enabled;
    b.PlaceholderSize = PlaceholderWidth;
    b.Visible = Visible;
    m_layoutValid = false;
    // The caller's Redraw value comes back before Refresh; if it was False (defaults or saved
    // properties not yet applied), the Refresh draws nothing.
    Redraw = redraw;
    Refresh();
    notice(QStringLiteral("ButtonCount"));
    return m_buttonCount;
}

qint16 ovkToolbar::DeleteButton(const QVariant& Index)
{
    const int i = KeyToIndex(Index);
    if (i < 1 || i > m_buttonCount)
        RaiseError(QStringLiteral("DeleteButton"), 380, QString());
    SwapButton(i, m_buttonCount);
    --m_buttonCount;
    m_buttons.resize(static_cast<size_t>(m_buttonCount) + 1);
    // The hot, pressed and pointer positions are only cleared when they now lie past the end;
    // positions at or below the new count are kept as they are.
    if (m_hotButton > m_buttonCount)
        m_hotButton = 0;
    if (m_pressedButton > m_buttonCount)
        m_pressedButton = 0;
    if (m_pointerButton > m_buttonCount)
        m_pointerButton = 0;
    notice(QStringLiteral("ButtonCount"));
    Refresh();
    m_layoutValid = false;
    return m_buttonCount;
}

// Moves the button at CurIndex to NewIndex by swapping neighbours one step at a time, so every
// button between them shifts one place back toward CurIndex. It returns the new position. With
// CurIndex 2 and NewIndex 5, the pairs (2,3), (3,4) and (4,5) are swapped: the old button 2 ends
// at 5, and 3, 4 and 5 end at 2, 3 and 4. Equal indexes swap nothing.
qint16 ovkToolbar::SwapButton(const QVariant& CurIndex, const QVariant& NewIndex)
{
    const int c = KeyToIndex(CurIndex);
    const int n = KeyToIndex(NewIndex);
    if (c < 1 || c > m_buttonCount || n < 1 || n > m_buttonCount)
        RaiseError(QStringLiteral("SwapButton"), 380, QString());
    // The step is +1 when moving toward the end and -1 when moving toward the start, so the loop
    // reaches n from either side.
    const int s = n > c ? 1 : -1;
    for (int p = c; p != n; p += s) {
        // Both slots of each pair go through slot first, under this procedure's name, before the
        // pointers are exchanged.
        slot(p, "SwapButton");
        slot(p + s, "SwapButton");
        std::swap(m_buttons[static_cast<size_t>(p)], m_buttons[static_cast<size_t>(p + s)]);
    }
    Refresh();
    return static_cast<qint16>(n);
}

// Hands out the shared record itself, not a copy; the host keeps it alive even after DeleteButton
// drops the slot.
std::shared_ptr<clsBSButton> ovkToolbar::Button(const QVariant& Index)
{
    const int i = KeyToIndex(Index);
    slot(i, "Button");
    return m_buttons[static_cast<size_t>(i)];
}

// Client positions are kept in pixels and returned in twips; at 15 twips per pixel, a left of 10
// pixels gives 150.
float ovkToolbar::ButtonClientLeft(const QVariant& Index)
{
    return float(slotAt(Index, "ButtonClientLeft").ClientLeft * Twips::perPixelX(*this));
}

float ovkToolbar::ButtonClientTop(const QVariant& Index)
{
    // The vertical values, top and height, use the Y factor, which may differ from the X factor.
    return float(slotAt(Index, "ButtonClientTop").ClientTop * Twips::perPixelY(*this));
}

float ovkToolbar::ButtonClientWidth(const QVariant& Index)
{
    return float(slotAt(Index, "ButtonClientWidth").ClientWidth * Twips::perPixelX(*this));
}

float ovkToolbar::ButtonClientHeight(const QVariant& Index)
{
    return float(slotAt(Index, "ButtonClientHeight").ClientHeight * Twips::perPixelY(*this));
}

// ---------------------------------------------------------------- per-button properties

QString ovkToolbar::ButtonCaption(const QVariant& Index)
{
    return slotAt(Index, "ButtonCaption").Caption;
}

// There is no equality check, so assigning the same caption to a visible button still lays the
// toolbar out again.
void ovkToolbar::SetButtonCaption(const QVariant& Index, const QString& value)
{
    clsBSButton& b = slotAt(Index, "ButtonCaption");
    b.Caption = value;
    if (b.Visible)
        relayout();
    notice(QStringLiteral("ButtonCaption"));
}

QString ovkToolbar::ButtonDescription(const QVariant& Index)
{
    return slotAt(Index, "ButtonDescription").Description;
}

void ovkToolbar::SetButtonDescription(const QVariant& Index, const QString& value)
{
    // The description is only stored; nothing is redrawn.
    slotAt(Index, "ButtonDescription").Description = value;
    notice(QStringLiteral("ButtonDescription"));
}

QString ovkToolbar::ButtonToolTipText(const QVariant& Index)
{
    return slotAt(Index, "ButtonToolTipText").ToolTipText;
}

void ovkToolbar::SetButtonToolTipText(const QVariant& Index, const QString& value)
{
    // No redraw: onMouseMove reads ToolTipText when the pointer reaches the button.
    slotAt(Index, "ButtonToolTipText").ToolTipText = value;
    notice(QStringLiteral("ButtonToolTipText"));
}

QString ovkToolbar::ButtonKey(const QVariant& Index)
{
    return slotAt(Index, "ButtonKey").Key;
}

void ovkToolbar::SetButtonKey(const QVariant& Index, const QString& value)
{
    // No uniqueness check is made; with duplicate keys, lookups by key find the lowest position.
    slotAt(Index, "ButtonKey").Key = value;
    notice(QStringLiteral("ButtonKey"));
}

bool ovkToolbar::ButtonEnabled(const QVariant& Index)
{
    return slotAt(Index, "ButtonEnabled").Enabled;
}

void ovkToolbar::SetButtonEnabled(const QVariant& Index, bool value)
{
    int i = 0;
    clsBSButton& b = slotAt(Index, "ButtonEnabled", &i);
    // An unchanged value returns early, with neither a repaint nor a notice.
    if (b.Enabled == value)
        return;
    b.Enabled = value;
    // Enabling or disabling changes only this button's look, so only its own slot is repainted,
    // not the layout.
    if (b.Visible)
        repaintOne(i, true);
    notice(QStringLiteral("ButtonEnabled"));
}

bool ovkToolbar::ButtonAlwaysShowCaption(const QVariant& Index)
{
    return slotAt(Index, "ButtonAlwaysShowCaption").AlwaysShowCaption;
}

void ovkToolbar::SetButtonAlwaysShowCaption(const QVariant& Index, bool value)
{
    clsBSButton& b = slotAt(Index, "ButtonAlwaysShowCaption");
    if (b.AlwaysShowCaption == value)
        return;
    b.AlwaysShowCaption = value;
    // Refresh runs only when the caption is non-empty and the button is visible. The layout is
    // marked stale afterwards, in either case.
    if (!b.Caption.isEmpty() && b.Visible)
        Refresh();
    notice(QStringLiteral("ButtonAlwaysShowCaption"));
    m_layoutValid = false;
}

bool ovkToolbar::ButtonVisible(const QVariant& Index)
{
    return slotAt(Index, "ButtonVisible").Visible;
}

void ovkToolbar::SetButtonVisible(const QVariant& Index, bool value)
{
    clsBSButton& b = slotAt(Index, "ButtonVisible");
    if (b.Visible == value)
        return;
    b.Visible = value;
    // Showing or hiding always lays the whole toolbar out again, because the other buttons move.
    relayout();
    notice(QStringLiteral("ButtonVisible"));
}

bool ovkToolbar::ButtonUseMaskColor(const QVariant& Index)
{
    return slotAt(Index, "ButtonUseMaskColor").UseMaskColor;
}

void ovkToolbar::SetButtonUseMaskColor(const QVariant& Index, bool value)
{
    int i = 0;
    clsBSButton& b = slotAt(Index, "ButtonUseMaskColor", &i);
    if (b.UseMaskColor == value)
        return;
    b.UseMaskColor = value;
    // This repaint runs without the m_repaintingOne flag, unlike the other single-button repaints
    // here.
    if (b.Visible)
        repaintOne(i, false);
    notice(QStringLiteral("ButtonUseMaskColor"));
}

quint32 ovkToolbar::ButtonMaskColor(const QVariant& Index)
{
    return slotAt(Index, "ButtonMaskColor").MaskColor;
}

void ovkToolbar::SetButtonMaskColor(const QVariant& Index, quint32 value)
{
    int i = 0;
    clsBSButton& b = slotAt(Index, "ButtonMaskColor", &i);
    if (b.MaskColor == value)
        return;
    b.MaskColor = value;
    if (b.Visible)
        repaintOne(i, true);
    notice(QStringLiteral("ButtonMaskColor"));
}

Picture ovkToolbar::ButtonPicture(const QVariant& Index)
{
    return slotAt(Index, "ButtonPicture").APicture(0);
}

// The pictures are kept in three slots: 0 is used here, 1 by PictureOver and 2 by PictureDown.
// Even the same picture is stored again and repainted.
void ovkToolbar::SetButtonPicture(const QVariant& Index, const Picture& value)
{
    int i = 0;
    clsBSButton& b = slotAt(Index, "ButtonPicture", &i);
    b.setAPicture(0, value);
    if (b.Visible)
        repaintOne(i, true);
    notice(QStringLiteral("ButtonPicture"));
}

Picture ovkToolbar::ButtonPictureOver(const QVariant& Index)
{
    return slotAt(Index, "ButtonPictureOver").APicture(1);
}

void ovkToolbar::SetButtonPictureOver(const QVariant& Index, const Picture& value)
{
    int i = 0;
    clsBSButton& b = slotAt(Index, "ButtonPictureOver", &i);
    b.setAPicture(1, value);
    if (b.Visible)
        repaintOne(i, true);
    // The notice name carries the position; setting the picture of button 3 sends
    // "ButtonPictureOver3".
    notice(QStringLiteral("ButtonPictureOver") + QString::number(i));
}

Picture ovkToolbar::ButtonPictureDown(const QVariant& Index)
{
    return slotAt(Index, "ButtonPictureDown").APicture(2);
}

void ovkToolbar::SetButtonPictureDown(const QVariant& Index, const Picture& value)
{
    int i = 0;
    clsBSButton& b = slotAt(Index, "ButtonPictureDown", &i);
    b.setAPicture(2, value);
    if (b.Visible)
        repaintOne(i, true);
    notice(QStringLiteral("ButtonPictureDown") + QString::number(i));
}

bool ovkToolbar::ButtonChecked(const QVariant& Index)
{
    return slotAt(Index, "ButtonChecked").Checked;
}

void ovkToolbar::SetButtonChecked(const QVariant& Index, bool value)
{
    int i = 0;
    clsBSButton& b = slotAt(Index, "ButtonChecked", &i);
    if (b.Checked == value)
        return;
    // Only this button changes and is repainted. Buttons sharing its GroupID are left as they are,
    // because ApplyGroupCheck runs only from the left-click path in onMouseUp.
    b.Checked = value;
    if (b.Visible)
        repaintOne(i, true);
    notice(QStringLiteral("ButtonChecked") + QString::number(i));
}

int ovkToolbar::ButtonStyle(const QVariant& Index)
{
    return slotAt(Index, "ButtonStyle").Style;
}

void ovkToolbar::SetButtonStyle(const QVariant& Index, int value)
{
    clsBSButton& b = slotAt(Index, "ButtonStyle");
    // A visible button's new style relays out the toolbar; a hidden one only stores it.
    b.Style = value;
    if (b.Visible)
        relayout();
    notice(QStringLiteral("ButtonStyle"));
}

float ovkToolbar::ButtonPlaceholderWidth(const QVariant& Index)
{
    return slotAt(Index, "ButtonPlaceholderWidth").PlaceholderSize;
}

void ovkToolbar::SetButtonPlaceholderWidth(const QVariant& Index, float value)
{
    clsBSButton& b = slotAt(Index, "ButtonPlaceholderWidth");
    b.PlaceholderSize = value;
    if (b.Visible)
        relayout();
    notice(QStringLiteral("ButtonPlaceholderWidth"));
}

qint16 ovkToolbar::ButtonGroupID(const QVariant& Index)
{
    return slotAt(Index, "ButtonGroupID").GroupID;
}

void ovkToolbar::SetButtonGroupID(const QVariant& Index, qint16 value)
{
    // Stored only, with no redraw and no layout change.
    slotAt(Index, "ButtonGroupID").GroupID = value;
    notice(QStringLiteral("ButtonGroupID"));
}
