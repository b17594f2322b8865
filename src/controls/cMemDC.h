#pragma once
#include <QImage>

class Picture;

// An off-screen surface that only grows; growing recreates it cleared.
class cMemDC {
public:
    // The surface to paint on (null while empty).
    QImage* hDC() { return m_surface.isNull() ? nullptr : &m_surface; }
    const QImage& image() const { return m_surface; }

    int Width() const { return m_width; }
    void setWidth(int width);
    int Height() const { return m_height; }
    void setHeight(int height);
    // Grows to the picture's size and copies the picture to (0, 0).
    void CreateFromPicture(const Picture& picture);

private:
    void recreate(int width, int height);

    QImage m_surface;
    int m_width = 0;
    int m_height = 0;
};
