// The saved property set of ovkToolbar: keys, defaults, reading and writing.
#include "ovkToolbar.h"
#include "platform/MousePointer.h"
#include "platform/SavedPicture.h"

#include "basTovanIFceComp.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace {
// Converts the picture to image bytes and stores them under the key; when the conversion gives an
// invalid QVariant the key is removed instead, so a value from an earlier write cannot linger and
// readPicture later returns an empty Picture.
void writePicture(PropertyBag& bag, const QString& key, const Picture& picture)
{
    const QVariant v = SavedPicture::toImageBytes(picture);
    if (!v.isValid())
        bag.remove(key);
    else
        bag.write(key, v);
}

// An absent key yields a default-constructed Picture, which is how a picture removed by
// writePicture reads back.
Picture readPicture(const PropertyBag& bag, const QString& key)
{
    return bag.contains(key) ? SavedPicture::fromImageBytes(bag.read(key)) : Picture();
}

// Accepts either a stored QFont or its string form as parsed by QFont::fromString; a missing key
// reads back as def itself, and any other type or an unparsable string also falls back to def.
QFont readFont(const PropertyBag& bag, const QString& key, const QFont& def)
{
    const QVariant v = bag.read(key, def);
    if (v.typeId() == QMetaType::QFont)
        return v.value<QFont>();
    // Parsing starts from a copy of def so that attributes the string does not carry keep def's
    // values.
    QFont f = def;
    if (v.typeId() == QMetaType::QString && f.fromString(v.toString()))
        return f;
    return def;
}

// Saturates into the qint16 range instead of letting a narrowing cast wrap, e.g. 40000 becomes
// 32767 and -40000 becomes -32768.
qint16 clamp16(int v)
{
    return static_cast<qint16>(std::clamp(v, -32768, 32767));
}
}

// Sets up a fresh control: both the widget font and the tooltip font take the ambient font, and
// Redraw is set true before the Refresh call.
void ovkToolbar::InitProperties()
{
    const QFont ambient = ambientFont();
    QWidget::setFont(ambient);
    m_toolTipFont = ambient;
    Redraw = true;
    Refresh();
}

// Each key is read with a default equal to the default given for the same key in WriteProperties,
// so a set written there reads back to the same state. Redraw stays false for the whole load, even
// across calls such as SetEnabled that refresh, and is set true only just before the single
// closing Refresh.
void ovkToolbar::ReadProperties(const PropertyBag& bag)
{
    const QFont ambient = ambientFont();
    Redraw = false;
    m_disabledText3D = bag.read(QStringLiteral("DisabledText3D"), true).toBool();
    m_fixedSize = bag.read(QStringLiteral("FixedSize"), 0).toFloat();
    m_style = bag.read(QStringLiteral("Style"), 0).toInt();
    m_toolTipFont = readFont(bag, QStringLiteral("ToolTipFont"), ambient);
    m_textColor = bag.read(QStringLiteral("TextColor"), 0x80000008u).toUInt();
    m_textDisabledColor = bag.read(QStringLiteral("TextDisabledColor"), 0x80000011u).toUInt();
    m_solidChecked = bag.read(QStringLiteral("SolidChecked"), false).toBool();
    m_buttonGap = clamp16(bag.read(QStringLiteral("ButtonGap"), 0).toInt());
    m_borderStyle = bag.read(QStringLiteral("BorderStyle"), 2).toInt();
    m_borderFlags[0] = bag.read(QStringLiteral("BorderLeft"), true).toBool();
    m_borderFlags[1] = bag.read(QStringLiteral("BorderTop"), true).toBool();
    m_borderFlags[2] = bag.read(QStringLiteral("BorderRight"), true).toBool();
    m_borderFlags[3] = bag.read(QStringLiteral("BorderBottom"), true).toBool();
    m_doubleTopBorder = bag.read(QStringLiteral("DoubleTopBorder"), false).toBool();
    m_doubleBottomBorder = bag.read(QStringLiteral("DoubleBottomBorder"), false).toBool();
    m_backColor = bag.read(QStringLiteral("BackColor"), 0x8000000Fu).toUInt();
    m_highlightColor = bag.read(QStringLiteral("HighlightColor"), 0x80000014u).toUInt();
    m_shadowColor = bag.read(QStringLiteral("ShadowColor"), 0x80000010u).toUInt();
    m_highlightDarkColor = bag.read(QStringLiteral("HighlightDarkColor"), 0x80000016u).toUInt();
    m_shadowDarkColor = bag.read(QStringLiteral("ShadowDarkColor"), 0x80000015u).toUInt();
    m_playSounds = bag.read(QStringLiteral("PlaySounds"), true).toBool();
    QWidget::setFont(readFont(bag, QStringLiteral("Font"), ambient));
    m_appearance = bag.read(QStringLiteral("Appearance"), 0).toInt();
    // Negative stored counts become zero buttons, and the upper bound keeps the count inside
    // qint16.
    m_buttonCount = static_cast<qint16>(std::clamp(bag.read(QStringLiteral("ButtonCount"), 0).toInt(), 0, 32767));
    m_showToolTips = bag.read(QStringLiteral("ShowToolTips"), true).toBool();
    m_mousePointer = clamp16(bag.read(QStringLiteral("MousePointer"), 0).toInt());
    m_mouseIcon = readPicture(bag, QStringLiteral("MouseIcon"));
    // The pointer is applied at once; the icon image is passed only when the icon has one,
    // otherwise an empty QImage.
    MousePointer::apply(this, m_mousePointer, m_mouseIcon.hasImage() ? m_mouseIcon.image() : QImage());

    // The button list is cleared and rebuilt with count + 1 entries, so buttons are addressed by
    // their 1-based index and entry 0 is never read by the loops here. With 3 buttons the list has
    // 4 entries, indexes 0 to 3.
    m_buttons.clear();
    m_buttons.resize(static_cast<size_t>(m_buttonCount) + 1);
    // Hot, pressed and pointer indexes from the previous set could point past the new count, so
    // all three go back to 0.
    m_hotButton = m_pressedButton = m_pointerButton = 0;

    // Goes through SetEnabled rather than a plain field so the widget state, timers and the State
    // notice follow the loaded value.
    SetEnabled(bag.read(QStringLiteral("Enabled"), true).toBool());
    m_captionOptions = bag.read(QStringLiteral("CaptionOptions"), 1).toInt();
    m_showSeparators = bag.read(QStringLiteral("ShowSeparators"), false).toBool();
    m_hotTracking = bag.read(QStringLiteral("HotTracking"), false).toBool();
    m_hotTrackingColor = bag.read(QStringLiteral("HotTrackingColor"), 0x8000000Du).toUInt();
    m_boldOnChecked = bag.read(QStringLiteral("BoldOnChecked"), false).toBool();
    m_captionAlignment = bag.read(QStringLiteral("CaptionAlignment"), 3).toInt();
    m_autoSize = bag.read(QStringLiteral("AutoSize"), false).toBool();
    // AutoSize cannot stay true while m_align is nonzero; SetAutoSize raises an error for that
    // case, while loading just drops the stored value.
    if (m_align != 0)
        m_autoSize = false;
    m_backStyle = bag.read(QStringLiteral("BackStyle"), 1).toInt();

    // Per-button keys carry the 1-based index as a suffix, e.g. button 3's caption is under
    // "ButtonCaption3".
    for (int i = 1; i <= m_buttonCount; ++i) {
        clsBSButton& b = slot(i, "ReadProperties");
        const QString n = QString::number(i);
        b.Enabled = bag.read(QStringLiteral("ButtonEnabled") + n, true).toBool();
        b.Checked = bag.read(QStringLiteral("ButtonChecked") + n, false).toBool();
        b.Caption = bag.read(QStringLiteral("ButtonCaption") + n, QString()).toString();
        b.Description = bag.read(QStringLiteral("ButtonDescription") + n, QString()).toString();
        b.Key = bag.read(QStringLiteral("ButtonKey") + n, QString()).toString();
        b.UseMaskColor = bag.read(QStringLiteral("ButtonUseMaskColor") + n, true).toBool();
        b.MaskColor = bag.read(QStringLiteral("ButtonMaskColor") + n, 0xFF00FFu).toUInt();
        // Picture slots 0, 1 and 2 use the keys ButtonPicture, ButtonPictureOver and
        // ButtonPictureDown in that order, matching WriteProperties.
        b.setAPicture(0, readPicture(bag, QStringLiteral("ButtonPicture") + n));
        b.setAPicture(1, readPicture(bag, QStringLiteral("ButtonPictureOver") + n));
        b.setAPicture(2, readPicture(bag, QStringLiteral("ButtonPictureDown") + n));
        // The stored key is ButtonWidth, but it fills PlaceholderSize.
        b.PlaceholderSize = bag.read(QStringLiteral("ButtonWidth") + n, 0).toFloat();
        b.Style = bag.read(QStringLiteral("ButtonStyle") + n, 1).toInt();
        b.ToolTipText = bag.read(QStringLiteral("ButtonToolTipText") + n, QString()).toString();
        b.Visible = bag.read(QStringLiteral("ButtonVisible") + n, true).toBool();
        b.AlwaysShowCaption = bag.read(QStringLiteral("ButtonAlwaysShowCaption") + n, false).toBool();
        b.GroupID = clamp16(bag.read(QStringLiteral("ButtonGroupID") + n, 0).toInt());
    }
    // Marks the layout stale so the following Refresh works it out again for the new buttons.
    m_layoutValid = false;
    Redraw = true;
    Refresh();
}

// Writes the same keys ReadProperties reads, each with the same default; order differs from
// reading, which does not matter since every value is looked up by key. ButtonCount alone is
// written without a default argument.
void ovkToolbar::WriteProperties(PropertyBag& bag) const
{
    const QFont ambient = ambientFont();
    bag.write(QStringLiteral("DisabledText3D"), m_disabledText3D, true);
    bag.write(QStringLiteral("FixedSize"), double(m_fixedSize), 0);
    bag.write(QStringLiteral("Style"), m_style, 0);
    bag.write(QStringLiteral("ToolTipFont"), m_toolTipFont, ambient);
    bag.write(QStringLiteral("TextColor"), m_textColor, 0x80000008u);
    bag.write(QStringLiteral("TextDisabledColor"), m_textDisabledColor, 0x80000011u);
    bag.write(QStringLiteral("ButtonGap"), int(m_buttonGap), 0);
    bag.write(QStringLiteral("BorderStyle"), m_borderStyle, 2);
    bag.write(QStringLiteral("BorderLeft"), m_borderFlags[0], true);
    bag.write(QStringLiteral("BorderTop"), m_borderFlags[1], true);
    bag.write(QStringLiteral("BorderRight"), m_borderFlags[2], true);
    bag.write(QStringLiteral("BorderBottom"), m_borderFlags[3], true);
    bag.write(QStringLiteral("DoubleTopBorder"), m_doubleTopBorder, false);
    bag.write(QStringLiteral("DoubleBottomBorder"), m_doubleBottomBorder, false);
    bag.write(QStringLiteral("BackColor"), m_backColor, 0x8000000Fu);
    bag.write(QStringLiteral("HighlightColor"), m_highlightColor, 0x80000014u);
    bag.write(QStringLiteral("ShadowColor"), m_shadowColor, 0x80000010u);
    bag.write(QStringLiteral("HighlightDarkColor"), m_highlightDarkColor, 0x80000016u);
    bag.write(QStringLiteral("ShadowDarkColor"), m_shadowDarkColor, 0x80000015u);
    bag.write(QStringLiteral("Font"), font(), ambient);
    bag.write(QStringLiteral("Appearance"), m_appearance, 0);
    bag.write(QStringLiteral("Enabled"), Enabled(), true);
    bag.write(QStringLiteral("ButtonCount"), int(m_buttonCount));
    bag.write(QStringLiteral("PlaySounds"), m_playSounds, true);
    bag.write(QStringLiteral("ShowToolTips"), m_showToolTips, true);
    bag.write(QStringLiteral("MousePointer"), m_mousePointer, 0);
    writePicture(bag, QStringLiteral("MouseIcon"), m_mouseIcon);
    bag.write(QStringLiteral("CaptionOptions"), m_captionOptions, 1);
    bag.write(QStringLiteral("SolidChecked"), m_solidChecked, false);
    bag.write(QStringLiteral("ShowSeparators"), m_showSeparators, false);
    bag.write(QStringLiteral("HotTracking"), m_hotTracking, false);
    bag.write(QStringLiteral("HotTrackingColor"), m_hotTrackingColor, 0x8000000Du);
    bag.write(QStringLiteral("BoldOnChecked"), m_boldOnChecked, false);
    bag.write(QStringLiteral("CaptionAlignment"), m_captionAlignment, 3);
    bag.write(QStringLiteral("AutoSize"), m_autoSize, false);
    bag.write(QStringLiteral("BackStyle"), m_backStyle, 1);
    // Indexes m_buttons directly, which needs at least m_buttonCount + 1 entries, as
    // ReadProperties sets up.
    for (int i = 1; i <= m_buttonCount; ++i) {
        const auto& record = m_buttons[static_cast<size_t>(i)];
        // An empty entry is written as a default-constructed clsBSButton, so every index from 1 to
        // the count gets its keys.
        const clsBSButton b = record ? *record : clsBSButton();
        const QString n = QString::number(i);
        bag.write(QStringLiteral("ButtonEnabled") + n, b.Enabled, true);
        bag.write(QStringLiteral("ButtonChecked") + n, b.Checked, false);
        bag.write(QStringLiteral("ButtonCaption") + n, b.Caption, QString());
        bag.write(QStringLiteral("ButtonDescription") + n, b.Description, QString());
        bag.write(QStringLiteral("ButtonKey") + n, b.Key, QString());
        bag.write(QStringLiteral("ButtonUseMaskColor") + n, b.UseMaskColor, true);
        bag.write(QStringLiteral("ButtonMaskColor") + n, b.MaskColor, 0xFF00FFu);
        writePicture(bag, QStringLiteral("ButtonPicture") + n, b.APicture(0));
        writePicture(bag, QStringLiteral("ButtonPictureOver") + n, b.APicture(1));
        writePicture(bag, QStringLiteral("ButtonPictureDown") + n, b.APicture(2));
        bag.write(QStringLiteral("ButtonWidth") + n, double(b.PlaceholderSize), 0);
        bag.write(QStringLiteral("ButtonStyle") + n, b.Style, 1);
        bag.write(QStringLiteral("ButtonToolTipText") + n, b.ToolTipText, QString());
        bag.write(QStringLiteral("ButtonVisible") + n, b.Visible, true);
        bag.write(QStringLiteral("ButtonAlwaysShowCaption") + n, b.AlwaysShowCaption, false);
        bag.write(QStringLiteral("ButtonGroupID") + n, int(b.GroupID), 0);
    }
}

// If the file cannot be opened, *ok (when given) is set false and an empty bag is returned;
// otherwise the whole file and its absolute directory are passed to PropertyBag::loadText, which
// handles ok from there.
PropertyBag ovkToolbar::LoadSavedSet(const QString& path, bool* ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return PropertyBag();
    }
    return PropertyBag::loadText(file.readAll(), QFileInfo(path).absolutePath(), ok);
}
