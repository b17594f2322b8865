#pragma once
#include "platform/Picture.h"
#include "platform/PropertyBag.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class QPainter;

// An invisible list of equal-size images with an optional unique key per image. Arguments
// that name an image take a key or position: a number (or text that reads as one) is a
// 1-based position, any other text an exact, case-sensitive key.
class orbxImageList : public QObject {
    Q_OBJECT
public:
    enum ImageType { Bitmap = 0, Icon = 1, Cursor = 2 };

    explicit orbxImageList(QObject* parent = nullptr);
    ~orbxImageList() override;

    // Bits per pixel of the display.
    static int SystemColourDepth();

    // Flag 1 (and no flag) swaps the two images; 0 copies image B onto A. The keys of A and B
    // change places either way.
    void SwapOrCopyImage(const QVariant& a, const QVariant& b, std::optional<int> flag = std::nullopt);

    bool Create();
    void Destroy();

    // Draws the image with its top-left corner at (x, y). Selected or cut blend it half with
    // the highlight or cut colour; disabled draws it embossed. `external` draws the same
    // position from another list.
    void DrawImage(const QVariant& keyOrPosition, QPainter& painter, int x, int y, bool selected = false,
                   bool cut = false, bool disabled = false, std::optional<quint32> cutColour = std::nullopt,
                   const orbxImageList* external = nullptr) const;

    int IconSizeX() const { return m_sizeX; }
    void setIconSizeX(int value);
    int IconSizeY() const { return m_sizeY; }
    void setIconSizeY(int value);
    int ColourDepth() const { return m_depth; }
    void setColourDepth(int value);

    qint16 ImageCount() const;
    void RemoveImage(const QVariant& keyOrPosition);
    // 0-based position; error 9 when the position or key is not in the list.
    long ItemIndex(const QVariant& keyOrPosition) const;
    QString ItemKey(const QVariant& position) const;
    void setItemKey(const QVariant& position, const QString& key);
    bool KeyExists(const QString& key) const;
    Picture ItemPicture(const QVariant& keyOrPosition) const;
    QImage ItemCopyOfIcon(const QVariant& keyOrPosition) const;
    // The image as stored (ARGB32, IconSizeX x IconSizeY).
    QImage Image(long index) const;
    void Clear();

    bool AddFromFile(const QString& fileName, int imageType, const QString& key = QString(),
                     bool mapSysColours = false, qint64 maskColour = -1,
                     const QVariant& beforeKey = QVariant());
    // Loads from a resource path (":/..."); marks nothing changed.
    bool AddFromResourceID(const QString& resource, int imageType, const QString& key = QString(),
                           bool mapSysColours = false, qint64 maskColour = -1,
                           const QVariant& beforeKey = QVariant());
    // The core add: a bitmap is cut into cells (its mask colour is pixel (0,0) when -1), an
    // icon or cursor is scaled to one cell.
    bool AddFromHandle(const QImage& image, int imageType, const QString& key = QString(),
                       qint64 maskColour = -1, const QVariant& beforeKey = QVariant());
    // Copies one cell of a picture box's picture from (left, top); answers the new 1-based
    // position, 0 when nothing was added.
    long AddFromPictureBox(const QImage& picture, const QString& key = QString(), int left = 0,
                           int top = 0, qint64 backColour = -1);

    // The list itself while it exists, else null.
    const orbxImageList* hIml() const { return m_created ? this : nullptr; }

    // The images first..last in one row, each in its own cell of a strip ImageCount cells wide.
    Picture ImagePictureStrip(const QVariant& first = QVariant(), const QVariant& last = QVariant(),
                              std::optional<quint32> backColour = std::nullopt) const;

    bool SaveToFile(const QString& fileName) const;
    bool LoadFromFile(const QString& fileName);
    // The same file form in memory: empty when the list does not exist; false when the bytes
    // cannot be read (nothing is added then).
    QByteArray SaveToBytes() const;
    bool LoadFromBytes(const QByteArray& bytes);

    // The saved property set.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

signals:
    // A saved property changed ("Images", "Size", "Keys", "KeyCount", "IconSizeX", ...).
    void PropertyChanged(const QString& name);

private:
    void setKey(long index, const QString& key);
    void resizeKeys();
    void splitKeys(const QByteArray& text, long start);
    QByteArray recordsAndKeys(QByteArray* keyText) const;
    bool addImages(const QList<QImage>& cells, const QString& key, const QVariant& beforeKey);
    QImage loadImage(const QString& path, int imageType, bool mapSysColours) const;
    void markChanged(std::initializer_list<const char*> names);
    [[noreturn]] void raise(long number) const;

    bool m_created = false;
    // The size of every image, fixed when the list is created (IconSizeX/Y may change later).
    QSize m_cell;
    int m_sizeX = 16;
    int m_sizeY = 16;
    int m_depth = 0;
    QList<QImage> m_images;
    QList<QString> m_keys;
};
