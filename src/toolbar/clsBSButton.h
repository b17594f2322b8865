#pragma once
#include "platform/Picture.h"

#include <QString>
#include <array>

// One toolbar button. A new record is all empty, zero and False; the toolbar fills it.
class clsBSButton {
public:
    QString Caption;
    QString Tag;
    QString ToolTipText;
    bool Enabled = false;
    bool Visible = false;
    bool UseMaskColor = false;
    bool Checked = false;
    quint32 MaskColor = 0;
    float ClientLeft = 0;
    float ClientHeight = 0;
    float ClientWidth = 0;
    float ClientTop = 0;
    float TextClientLeft = 0;
    float TextClientHeight = 0;
    float TextClientWidth = 0;
    float TextClientTop = 0;
    QString Key;
    QString Description;
    qint32 Style = 0;
    float PlaceholderSize = 0;
    bool AlwaysShowCaption = false;
    qint16 GroupID = 0;
    Picture TemporaryPicture;

    // 0 normal, 1 under the pointer, 2 pressed or checked; another index raises error 9.
    const Picture& APicture(int whichPicture) const;
    void setAPicture(int whichPicture, const Picture& picture);

private:
    std::array<Picture, 3> m_pictures;
};
