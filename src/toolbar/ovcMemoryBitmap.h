#pragma once
#include "platform/Picture.h"

#include <QImage>
#include <QVariant>

// A private copy of a bitmap that drawing code reads from. Width and Height keep the size of the
// last copy made, also after ClearUp.
class ovcMemoryBitmap {
public:
    ::Picture Picture() const;           // a copy of the bitmap; Nothing when empty
    bool isEmpty() const { return m_image.isNull(); }
    const QImage& image() const { return m_image; } // the copy (null when empty)
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void ClearUp() { m_image = QImage(); }
    bool CreateByFile(const QString& fileName);
    bool CreateByPicture(const ::Picture& picture);
    // Loads the program's bitmap resource ":/bitmaps/<id>" (with or without .bmp or .png).
    bool CreateByResource(const QVariant& resourceId);

private:
    bool copy(const QImage& image);
    QImage m_image;
    int m_width = 0;
    int m_height = 0;
};
