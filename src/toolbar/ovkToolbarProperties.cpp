// Appearance, font and behaviour properties of ovkToolbar, the check groups and the forced click.
#include "ovkToolbar.h"

#include "platform/RuntimeError.h"

// Disabling also stops the tip and check timers so neither keeps running on a disabled control;
// enabling leaves them as they are.
void ovkToolbar::SetEnabled(bool value)
{
    QWidget::setEnabled(value);
    Refresh();
    if (!value) {
        m_tmrTip.stop();
        m_tmrCheck.stop();
    }
    notice(QStringLiteral("State"));
}

// Every font setter goes through here: the current font is copied, changed and set back. An
// exception from the change is swallowed, leaving the font as it was, but the Font notice and
// Refresh still run.
void ovkToolbar::setFontAttribute(const std::function<void(QFont&)>& change)
{
    try {
        QFont f = font();
        change(f);
        QWidget::setFont(f);
    } catch (...) {
    }
    notice(QStringLiteral("Font"));
    Refresh();
}

void ovkToolbar::SetFontName(const QString& value)
{
    setFontAttribute([&](QFont& f) { f.setFamily(value); });
}

void ovkToolbar::SetFontBold(bool value)
{
    setFontAttribute([&](QFont& f) { f.setBold(value); });
}

void ovkToolbar::SetFontItalic(bool value)
{
    setFontAttribute([&](QFont& f) { f.setItalic(value); });
}

void ovkToolbar::SetFontUnderline(bool value)
{
    setFontAttribute([&](QFont& f) { f.setUnderline(value); });
}

void ovkToolbar::SetFontStrikethru(bool value)
{
    setFontAttribute([&](QFont& f) { f.setStrikeOut(value); });
}

// Sizes of zero or below are ignored, e.g. 0 or -3 keeps the current point size, though the notice
// and Refresh still happen.
void ovkToolbar::SetFontSize(float value)
{
    setFontAttribute([&](QFont& f) {
        if (value > 0)
            f.setPointSizeF(value);
    });
}

// Refreshes first so that the sizes emitted with Resize reflect the current state.
void ovkToolbar::ForceResize()
{
    Refresh();
    emit Resize(ScaleWidth(), ScaleHeight());
}

// Returns the largest width and the largest height among the pictures in slot What, taken
// separately, e.g. 16x32 and 24x16 give 24x32. What outside 0 to 2, or no pictures, gives 0x0, and
// the loop also stops at the end of m_buttons.
QSizeF ovkToolbar::largestPicture(int What) const
{
    QSizeF m(0, 0);
    if (What < 0 || What > 2)
        return m;
    for (int i = 1; i <= m_buttonCount && i < int(m_buttons.size()); ++i) {
        const auto& b = m_buttons[static_cast<size_t>(i)];
        if (b && b->APicture(What).hasImage())
            m = m.expandedTo(QSizeF(b->APicture(What).size()));
    }
    return m;
}

float ovkToolbar::PictureWidth(int What) const
{
    return float(largestPicture(What).width());
}

float ovkToolbar::PictureHeight(int What) const
{
    return float(largestPicture(What).height());
}

void ovkToolbar::SetShowToolTips(bool value)
{
    m_showToolTips = value;
    notice(QStringLiteral("ShowToolTips"));
}

void ovkToolbar::SetCaptionOptions(int value)
{
    m_captionOptions = value;
    notice(QStringLiteral("TextOptions"));
    Refresh();
}

// Index may be a key or a number, resolved by KeyToIndex. ButtonClick is emitted before
// ApplyGroupCheck, so handlers see the check state from before the click.
void ovkToolbar::ForceClick(const QVariant& Index)
{
    const int i = KeyToIndex(Index);
    if (i < 1 || i > m_buttonCount)
        RaiseInvalidIndex(QStringLiteral("ForceClick"));
    emit ButtonClick(i, slot(i, "ForceClick").Key);
    ApplyGroupCheck(i);
}

void ovkToolbar::SetButtonGap(qint16 value)
{
    m_buttonGap = value;
    m_layoutValid = false;
    Refresh();
    notice(QStringLiteral("ButtonGap"));
}

// Returns the highest index among checked buttons with that group ID, or 0 when none is checked.
qint16 ovkToolbar::CurrentGroupID(qint16 GroupID)
{
    qint16 result = 0;
    for (int i = 1; i <= m_buttonCount; ++i) {
        const clsBSButton& b = slot(i, "CurrentGroupID");
        if (b.GroupID == GroupID && b.Checked)
            result = static_cast<qint16>(i);
    }
    return result;
}

// Group 0 means no group and nothing changes. Otherwise every other button in the group is
// unchecked before this one is checked, e.g. with buttons 2 and 5 in group 3, applying 5 unchecks
// 2 and checks 5.
void ovkToolbar::ApplyGroupCheck(int index)
{
    const qint16 g = slot(index, "ApplyGroupCheck").GroupID;
    if (g == 0)
        return;
    for (int j = 1; j <= m_buttonCount; ++j) {
        if (j != index && slot(j, "ApplyGroupCheck").GroupID == g)
            SetButtonChecked(j, false);
    }
    SetButtonChecked(index, true);
}

// Only checked buttons are redrawn, since the setting affects only their look.
void ovkToolbar::SetSolidChecked(bool value)
{
    m_solidChecked = value;
    for (int i = 1; i <= m_buttonCount; ++i) {
        if (slot(i, "SolidChecked").Checked)
            RefreshButton(i, false, false);
    }
    notice(QStringLiteral("SolidChecked"));
}

void ovkToolbar::SetShowSeparators(bool value)
{
    m_showSeparators = value;
    notice(QStringLiteral("ShowSeparators"));
    // Separators are only redrawn when the appearance is flat.
    if (m_appearance == ifcaFlat)
        Refresh();
}

void ovkToolbar::SetTextColor(quint32 value)
{
    m_textColor = value;
    // Only buttons with a caption are redrawn, as only they show text.
    for (int i = 1; i <= m_buttonCount; ++i) {
        if (!slot(i, "TextColor").Caption.isEmpty())
            RefreshButton(i, false, false);
    }
    notice(QStringLiteral("TextColor"));
}

void ovkToolbar::SetTextDisabledColor(quint32 value)
{
    m_textDisabledColor = value;
    // Only buttons that are both disabled and captioned use this colour, so only they are redrawn.
    for (int i = 1; i <= m_buttonCount; ++i) {
        const clsBSButton& b = slot(i, "TextDisabledColor");
        if (!b.Caption.isEmpty() && !b.Enabled)
            RefreshButton(i, false, false);
    }
    notice(QStringLiteral("TextDisabledColor"));
}

void ovkToolbar::SetHotTracking(bool value)
{
    m_hotTracking = value;
    notice(QStringLiteral("HotTracking"));
}

void ovkToolbar::SetHotTrackingColor(quint32 value)
{
    m_hotTrackingColor = value;
    notice(QStringLiteral("HotTrackingColor"));
}

void ovkToolbar::SetBoldOnChecked(bool value)
{
    m_boldOnChecked = value;
    notice(QStringLiteral("BoldOnChecked"));
    Refresh();
}

void ovkToolbar::SetCaptionAlignment(int value)
{
    m_captionAlignment = value;
    Refresh();
    notice(QStringLiteral("CaptionAlignment"));
}

void ovkToolbar::SetAutoSize(bool value)
{
    // Setting true while m_align is nonzero raises the error; false is always accepted.
    if (value && m_align != 0)
        RaiseError(QStringLiteral("AutoSize"), RuntimeError::kObjectError + 1,
                   QStringLiteral("AutoSize property cannot be set to True when Align property is set."));
    m_autoSize = value;
    notice(QStringLiteral("AutoSize"));
    Refresh();
}

void ovkToolbar::SetStyle(int value)
{
    m_style = value;
    notice(QStringLiteral("Style"));
    Refresh();
}

void ovkToolbar::SetFixedSize(float value)
{
    m_fixedSize = value;
    notice(QStringLiteral("FixedSize"));
    Refresh();
}

void ovkToolbar::SetDisabledText3D(bool value)
{
    m_disabledText3D = value;
    notice(QStringLiteral("DisabledText3D"));
    Refresh();
}
