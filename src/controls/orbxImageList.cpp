/*
 * Keeps a list of equal-sized ARGB images with optional unique text keys, and lets callers add,
 * find, draw, remove and persist them. Create fixes the cell size from IconSizeX and IconSizeY and
 * must succeed first: while m_created is false most operations return without effect. m_images and
 * m_keys are parallel lists; resizeKeys pads or cuts the keys to the image count after changes,
 * and ItemIndex turns a 1-based position or a key into a zero-based index. Persistence writes
 * every image as an mSaveIcon icon record, with keys encoded by AnsiCodec and separated by the
 * byte 0xFF.
 */
#include "orbxImageList.h"

#include "mDeclares.h"
#include "mSaveIcon.h"
#include "platform/AnsiCodec.h"
#include "platform/DrawState.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QtEndian>

#include <cmath>

namespace {

// Encoded keys are joined with this byte; an empty piece between two of them stands for an image
// without a key.
constexpr char kKeySeparator = char(0xFF);
// Image-list files above this size are refused before they are read.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

// Bool and the char types count as numbers too, so such a value is read as a position, never as a
// key.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A number, or a text that reads as one (with blanks around it, or written &H / &O).
std::optional<double> asNumber(const QVariant& v)
{
    // An invalid or null variant reads as 0, which ItemIndex refuses as a position, while an empty
    // or blank text gives nullopt and is looked up as a key.
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (isNumberType(v))
        return v.toBool() && v.typeId() == QMetaType::Bool ? -1.0 : v.toDouble();
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Example: " &H1A " trims to "&H1A" and reads as 26; "&O17" reads as 15; "&HZZ" gives nullopt
    // and becomes a key lookup.
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        const qlonglong n = text.mid(2).toLongLong(&ok, 16);
        return ok ? std::optional<double>(double(n)) : std::nullopt;
    }
    if (text.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const qlonglong n = text.mid(2).toLongLong(&ok, 8);
        return ok ? std::optional<double>(double(n)) : std::nullopt;
    }
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QColor colourOf(quint32 ole, const QColor& fallback)
{
    const QColor c = OleColor::toQColor(ole);
    return c.isValid() ? c : fallback;
}

// A mask colour: a plain RGB value, or a system colour translated.
QColor maskColourOf(qint64 value)
{
    return colourOf(quint32(value), QColor(0, 0, 0));
}

QImage blended(const QImage& image, const QColor& colour)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceAtop at half opacity mixes the colour only into pixels that are already covered, so
    // transparent areas stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setOpacity(0.5);
    p.fillRect(out.rect(), colour);
    return out;
}

// The greys of 3-D pictures turned into the current 3-D colours.
void map3DColours(QImage& image)
{
    const QRgb shadow = OleColor::toQColor(OleColor::ButtonShadow).rgb();
    const QRgb face = OleColor::toQColor(OleColor::ButtonFace).rgb();
    const QRgb light = OleColor::toQColor(OleColor::Light3D).rgb();
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const QRgb rgb = px & 0x00FFFFFFu;
            const QRgb alpha = px & 0xFF000000u;
            if (rgb == 0x808080u)
                line[x] = alpha | (shadow & 0x00FFFFFFu);
            else if (rgb == 0xC0C0C0u)
                line[x] = alpha | (face & 0x00FFFFFFu);
            else if (rgb == 0xDFDFDFu)
                line[x] = alpha | (light & 0x00FFFFFFu);
        }
    }
}

}

orbxImageList::orbxImageList(QObject* parent)
    : QObject(parent)
{
}

orbxImageList::~orbxImageList() = default;

void orbxImageList::raise(long number) const
{
    RuntimeError::raise(number, errorSource(QStringLiteral("orbxImageList")));
}

void orbxImageList::markChanged(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        emit PropertyChanged(QString::fromLatin1(name));
}

int orbxImageList::SystemColourDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

void orbxImageList::SwapOrCopyImage(const QVariant& a, const QVariant& b, std::optional<int> flag)
{
    if (!m_created)
        return;
    const long ia = ItemIndex(a);
    const long ib = ItemIndex(b);
    // A missing or non-zero flag swaps; 0 copies image b over image a and leaves b in place.
    if (flag.value_or(1) == 0)
        m_images[ia] = m_images[ib];
    else
        m_images.swapItemsAt(ia, ib);
    // Keys are padded to the image count first so both indices exist in m_keys; the keys are
    // swapped in both modes.
    resizeKeys();
    m_keys.swapItemsAt(ia, ib);
    markChanged({"Images", "Size"});
}

bool orbxImageList::Create()
{
    // Destroy runs first, so Create drops every image and key even when the new size is then
    // refused.
    Destroy();
    // Sides must lie in 1..kMaxSide, the range the icon record format accepts.
    if (m_sizeX < 1 || m_sizeY < 1 || m_sizeX > mSaveIcon::kMaxSide || m_sizeY > mSaveIcon::kMaxSide)
        return false;
    m_cell = QSize(m_sizeX, m_sizeY);
    m_created = true;
    return true;
}

void orbxImageList::Destroy()
{
    if (!m_created)
        return;
    m_created = false;
    m_images.clear();
    m_keys.clear();
}

void orbxImageList::DrawImage(const QVariant& keyOrPosition, QPainter& painter, int x, int y, bool selected,
                              bool cut, bool disabled, std::optional<quint32> cutColour,
                              const orbxImageList* external) const
{
    // The index comes from this list's keys and count even when `external` supplies the pixels; it
    // is then checked against the drawing list's size.
    const long index = ItemIndex(keyOrPosition);
    const orbxImageList* list = external ? external : this;
    if (index < 0 || index >= list->m_images.size())
        return;
    const QImage& image = list->m_images.at(index);
    const QColor window = OleColor::toQColor(OleColor::Window);
    // Only one style applies, in the order cut, disabled, selected, plain.
    if (cut) {
        // Cut images are half-blended with the given colour, or with the window colour when none
        // is given or it is invalid.
        const QColor colour = cutColour ? colourOf(*cutColour, window) : window;
        painter.drawImage(QPoint(x, y), blended(image, colour));
    } else if (disabled) {
        DrawState::embossed(painter, QPoint(x, y), image, OleColor::toQColor(OleColor::ButtonHighlight),
                            OleColor::toQColor(OleColor::ButtonShadow));
    } else if (selected) {
        painter.drawImage(QPoint(x, y), blended(image, OleColor::toQColor(OleColor::Highlight)));
    } else {
        painter.drawImage(QPoint(x, y), image);
    }
}

void orbxImageList::setIconSizeX(int value)
{
    m_sizeX = value;
    markChanged({"IconSizeX"});
}

void orbxImageList::setIconSizeY(int value)
{
    m_sizeY = value;
    markChanged({"IconSizeY"});
}

void orbxImageList::setColourDepth(int value)
{
    m_depth = value;
    markChanged({"ColourDepth"});
}

qint16 orbxImageList::ImageCount() const
{
    // The count is 0 before Create and capped at 32767 to fit qint16; ItemIndex uses it as the
    // highest valid position.
    return m_created ? qint16(qMin<qsizetype>(m_images.size(), 32767)) : 0;
}

void orbxImageList::RemoveImage(const QVariant& keyOrPosition)
{
    if (!m_created)
        return;
    // An unknown key or a position outside 1..ImageCount raises error 9 in ItemIndex.
    const long index = ItemIndex(keyOrPosition);
    m_images.removeAt(index);
    // Keys may be shorter than images, so a key is removed only where one exists at that index.
    if (index < m_keys.size())
        m_keys.removeAt(index);
    resizeKeys();
    markChanged({"Images", "Size", "Keys", "KeyCount"});
}

long orbxImageList::ItemIndex(const QVariant& keyOrPosition) const
{
    if (const std::optional<double> number = asNumber(keyOrPosition)) {
        // Positions are 1-based and rounded to the nearest whole number: 2.4 and "2" both give
        // index 1, while 0 or ImageCount + 1 raise error 9.
        const double position = std::nearbyint(*number);
        if (!std::isfinite(position) || position < 1 || position > ImageCount())
            raise(9);
        return long(position) - 1;
    }
    const QString key = keyOrPosition.toString();
    // Keys compare exactly, case included, and only slots that also hold an image are searched.
    const qsizetype count = qMin<qsizetype>(m_keys.size(), ImageCount());
    for (qsizetype i = 0; i < count; ++i) {
        if (m_keys.at(i) == key)
            return long(i);
    }
    raise(9);
}

QString orbxImageList::ItemKey(const QVariant& position) const
{
    const long index = ItemIndex(position);
    return index < m_keys.size() ? m_keys.at(index) : QString();
}

void orbxImageList::setItemKey(const QVariant& position, const QString& key)
{
    const long index = ItemIndex(position);
    setKey(index, key);
    markChanged({"KeyCount", "Keys"});
}

void orbxImageList::setKey(long index, const QString& key)
{
    if (!m_created || index < 0)
        return;
    if (m_keys.size() <= index)
        m_keys.resize(index + 1);
    // Blank keys may repeat; a non-blank key already held by another slot raises error 457 before
    // anything is stored.
    if (!key.trimmed().isEmpty()) {
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            if (i != index && !m_keys.at(i).trimmed().isEmpty() && m_keys.at(i) == key)
                raise(457);
        }
    }
    m_keys[index] = key;
}

void orbxImageList::resizeKeys()
{
    // m_keys is padded with empty keys or cut so each image has exactly one key slot.
    if (m_created && m_keys.size() != m_images.size())
        m_keys.resize(m_images.size());
}

bool orbxImageList::KeyExists(const QString& key) const
{
    if (!m_created)
        return false;
    return m_keys.contains(key);
}

Picture orbxImageList::ItemPicture(const QVariant& keyOrPosition) const
{
    return mDeclares::IconToPicture(ItemCopyOfIcon(keyOrPosition));
}

QImage orbxImageList::ItemCopyOfIcon(const QVariant& keyOrPosition) const
{
    return m_images.at(ItemIndex(keyOrPosition)).copy();
}

QImage orbxImageList::Image(long index) const
{
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QImage();
}

void orbxImageList::Clear()
{
    Create();
    m_keys.clear();
    markChanged({"Images", "Size"});
}

QImage orbxImageList::loadImage(const QString& path, int imageType, bool mapSysColours) const
{
    QImageReader reader(path);
    QImage image;
    // Icons and cursors are read at the cell size; other types are read as stored and are cut into
    // cells by AddFromHandle.
    if (imageType == Icon || imageType == Cursor) {
        const QSize cell = m_cell;
        if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
            reader.setScaledSize(cell);
            image = reader.read();
        } else {
            // The frame nearest to the cell size.
            int best = -1;
            for (int i = 0, n = qMax(1, reader.imageCount()); i < n; ++i) {
                // A single-frame file is read once without seeking; a failed seek ends the search
                // with the best frame found so far.
                if (n > 1 && !reader.jumpToImage(i))
                    break;
                const QImage frame = reader.read();
                if (frame.isNull())
                    continue;
                const int distance = qAbs(frame.width() - cell.width()) + qAbs(frame.height() - cell.height());
                if (best < 0 || distance < best) {
                    best = distance;
                    image = frame;
                }
            }
        }
    } else {
        image = reader.read();
    }
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (mapSysColours)
        map3DColours(image);
    return image;
}

bool orbxImageList::AddFromFile(const QString& fileName, int imageType, const QString& key,
                                bool mapSysColours, qint64 maskColour, const QVariant& beforeKey)
{
    bool added = false;
    if (m_created) {
        const QImage image = loadImage(fileName, imageType, mapSysColours);
        added = AddFromHandle(image, imageType, key, maskColour, beforeKey);
    }
    markChanged({"Images", "Size", "Keys", "KeyCount"});
    return added;
}

bool orbxImageList::AddFromResourceID(const QString& resource, int imageType, const QString& key,
                                      bool mapSysColours, qint64 maskColour, const QVariant& beforeKey)
{
    if (!m_created)
        return false;
    return AddFromHandle(loadImage(resource, imageType, mapSysColours), imageType, key, maskColour,
                         beforeKey);
}

bool orbxImageList::AddFromHandle(const QImage& image, int imageType, const QString& key,
                                  qint64 maskColour, const QVariant& beforeKey)
{
    if (!m_created || image.isNull())
        return false;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QList<QImage> cells;
    if (imageType == Bitmap) {
        // With maskColour -1 the top-left pixel gives the mask colour; alpha is ignored in the
        // match, and matching pixels become fully transparent.
        const QRgb mask = (maskColour == -1 ? QColor(src.pixel(0, 0)) : maskColourOf(maskColour)).rgb()
            & 0x00FFFFFFu;
        QImage masked = src;
        for (int y = 0; y < masked.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x) {
                if ((line[x] & 0x00FFFFFFu) == mask)
                    line[x] = 0;
            }
        }
        // A strip gives one image per cell; a narrower picture still gives one.
        const int n = qMax(1, masked.width() / m_cell.width());
        for (int i = 0; i < n; ++i)
            cells << masked.copy(i * m_cell.width(), 0, m_cell.width(), m_cell.height());
    } else if (imageType == Icon || imageType == Cursor) {
        if (src.size() == m_cell)
            cells << src;
        else
            cells << src.scaled(m_cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        return false;
    }
    return addImages(cells, key, beforeKey);
}

bool orbxImageList::addImages(const QList<QImage>& cells, const QString& key, const QVariant& beforeKey)
{
    long before = -1;
    // An invalid, null or empty-string before-key means append, as does any before-key while the
    // list is empty.
    const bool hasBefore = beforeKey.isValid() && !beforeKey.isNull()
        && !(beforeKey.typeId() == QMetaType::QString && beforeKey.toString().isEmpty());
    if (hasBefore && !m_images.isEmpty()) {
        const std::optional<double> number = asNumber(beforeKey);
        // A before-key of 0 also appends; any other value must name an existing image or ItemIndex
        // raises error 9.
        if (!(number && *number == 0))
            before = ItemIndex(beforeKey);
    }
    // A taken key is refused before anything is added.
    if (!key.trimmed().isEmpty() && m_keys.contains(key))
        raise(457);

    resizeKeys();
    long first = long(m_images.size());
    for (const QImage& cell : cells) {
        m_images.append(cell);
        m_keys.append(QString());
    }
    if (before >= 0) {
        // Walk each new image down to the before-key's place, keys alongside.
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // Example: A B C with before = 1 and new X Y: after appending, X moves from 3 to 1 and
            // Y from 4 to 2, giving A X Y B C.
            for (qsizetype i = first + c; i > before + c; --i) {
                m_images.swapItemsAt(i, i - 1);
                m_keys.swapItemsAt(i, i - 1);
            }
        }
        first = before;
    }
    // Only the first new image gets the key; further cells from the same strip stay keyless.
    setKey(first, key);
    resizeKeys();
    return true;
}

long orbxImageList::AddFromPictureBox(const QImage& picture, const QString& key, int left, int top,
                                      qint64 backColour)
{
    if (!m_created)
        return 0;
    // A picture with a transparent corner carries its own transparency: no mask colour.
    const bool ownAlpha = backColour == -1 && !picture.isNull() && qAlpha(picture.pixel(0, 0)) == 0;
    QColor back;
    if (ownAlpha)
        back = Qt::transparent;
    else if (backColour == -1)
        back = picture.isNull() ? QColor(192, 192, 192) : QColor(picture.pixel(0, 0));
    else
        back = colourOf(quint32(backColour), QColor(192, 192, 192));

    QImage cell(m_cell, QImage::Format_ARGB32);
    cell.fill(back);
    int w = m_cell.width();
    int h = m_cell.height();
    // The copied area is clipped to the picture: a 20-wide picture with left 10 and a 16-wide cell
    // copies 10 columns, and the rest keeps the back colour.
    if (left + w > picture.width())
        w = picture.width() - left;
    if (top + h > picture.height())
        h = picture.height() - top;
    if (w >= 1 && h >= 1) {
        QPainter p(&cell);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), picture, QRect(left, top, w, h));
    }
    const qsizetype before = m_images.size();
    // As a Bitmap the back colour is the mask, so every cell pixel of that colour, the clipped
    // area included, becomes transparent.
    const bool added = ownAlpha ? AddFromHandle(cell, Icon, key)
                                : AddFromHandle(cell, Bitmap, key, qint64(OleColor::fromQColor(back)));
    if (!added)
        return 0;
    // The result is the new image count, that is the 1-based position of the appended image; 0
    // means nothing was added.
    return m_images.size() > before ? long(m_images.size()) : 0;
}

Picture orbxImageList::ImagePictureStrip(const QVariant& first, const QVariant& last,
                                         std::optional<quint32> backColour) const
{
    if (!m_created)
        return Picture();
    const long from = first.isValid() ? ItemIndex(first) : 0;
    const long to = last.isValid() ? ItemIndex(last) : long(ImageCount()) - 1;
    // At least two images are needed: a range whose first equals its last gives an empty picture.
    if (!(to > from && to >= 0))
        return Picture();
    // The strip is as wide as the whole list and each image is drawn at its own index, so slots
    // outside the range keep the back colour: 5 images of 16 pixels with range 2..4 give an
    // 80-wide strip filled at x 16, 32 and 48.
    QImage strip(ImageCount() * m_cell.width(), m_cell.height(), QImage::Format_ARGB32);
    const QColor face = OleColor::toQColor(OleColor::ButtonFace);
    strip.fill(backColour ? colourOf(*backColour, face) : face);
    QPainter p(&strip);
    for (long i = from; i <= to; ++i)
        p.drawImage(QPoint(int(i) * m_cell.width(), 0), m_images.at(i));
    p.end();
    return mDeclares::BitmapToPicture(strip);
}

// The icon records of all images, and their keys each followed by the separator.
QByteArray orbxImageList::recordsAndKeys(QByteArray* keyText) const
{
    QByteArray records;
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        qsizetype size = 0;
        // Each record is appended at the current end; a record that cannot be written is skipped
        // together with its key, so keys stay in step with the records.
        if (!mSaveIcon::SerializeIcon(mSaveIcon::MakeIcon(m_images.at(i)), records, records.size(), size))
            continue;
        if (keyText) {
            *keyText += AnsiCodec::fromUnicode(i < m_keys.size() ? m_keys.at(i) : QString());
            *keyText += kKeySeparator;
        }
    }
    return records;
}

QByteArray orbxImageList::SaveToBytes() const
{
    if (!m_created)
        return {};
    QByteArray keys;
    const QByteArray records = recordsAndKeys(&keys);
    keys += kKeySeparator;

    // Layout: record byte count, records, key byte count, keys, both counts 32-bit little-endian.
    // Example: two images keyed "a" and none give the keys a, FF, FF, FF, length 4.
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(qint32(records.size()), bytes.data());
    bytes += records;
    QByteArray length(4, '\0');
    qToLittleEndian<qint32>(qint32(keys.size()), length.data());
    bytes += length;
    bytes += keys;
    return bytes;
}

bool orbxImageList::SaveToFile(const QString& fileName) const
{
    if (!m_created)
        return false;
    if (!SafeFile::writeAll(fileName, SaveToBytes()))
        throw RuntimeError(75, errorSource(QStringLiteral("orbxImageList")),
                           QStringLiteral("Path/File access error"));
    return true;
}

bool orbxImageList::LoadFromFile(const QString& fileName)
{
    if (!m_created)
        return false;
    QFile file(fileName);
    // A missing file raises error 53 and one that cannot be opened error 75; a file above
    // kMaxFileBytes answers false unread.
    if (!file.exists())
        throw RuntimeError(53, errorSource(QStringLiteral("orbxImageList")), QStringLiteral("File not found"));
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(75, errorSource(QStringLiteral("orbxImageList")),
                           QStringLiteral("Path/File access error"));
    if (file.size() > kMaxFileBytes)
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    return LoadFromBytes(bytes);
}

bool orbxImageList::LoadFromBytes(const QByteArray& bytes)
{
    if (!m_created || bytes.size() > kMaxFileBytes)
        return false;
    // Everything is checked against the bytes there are before anything is added.
    if (bytes.size() < 4)
        return false;
    const qint32 n = qFromLittleEndian<qint32>(bytes.constData());
    // The record length must fit in the bytes after it; n = 0 gives no images.
    if (n < 0 || n > bytes.size() - 4)
        return false;
    const QByteArray records = bytes.mid(4, n);
    QList<QImage> images;
    // Every record is read into a local list first, so a damaged one returns false with the image
    // list unchanged.
    for (qsizetype offset = 0; offset < records.size();) {
        IconRecord icon;
        qsizetype size = 0;
        if (!mSaveIcon::DeserializeIcon(icon, records, offset, size) || size <= 0)
            return false;
        images << icon.image;
        offset += size;
    }
    QByteArray keyText;
    const qsizetype rest = bytes.size() - 4 - n;
    // No bytes after the records means no keys; fewer than 4, or a key length past the end, is
    // refused.
    if (rest > 0) {
        if (rest < 4)
            return false;
        const qint32 l = qFromLittleEndian<qint32>(bytes.constData() + 4 + n);
        if (l < 0 || l > rest - 4)
            return false;
        keyText = bytes.mid(4 + n + 4, l);
    }

    // Loaded images are appended after the existing ones, and their keys start at this index.
    const long start = long(m_images.size());
    // Padding the keys first puts the loaded keys at `start`, even when earlier images had no key
    // slots.
    resizeKeys();
    for (const QImage& image : images) {
        m_images << (image.size() == m_cell ? image
                                            : image.scaled(m_cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    resizeKeys();
    splitKeys(keyText, start);
    return true;
}

void orbxImageList::splitKeys(const QByteArray& text, long start)
{
    if (text.isEmpty())
        return;
    // Pieces map to slots from `start` on; pieces past the last slot, such as the empty one after
    // a closing separator, are ignored.
    const QList<QByteArray> pieces = text.split(kKeySeparator);
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const qsizetype position = start + k;
        if (position >= m_keys.size())
            break;
        if (pieces.at(k).isEmpty())
            continue;
        // A key taken already (a damaged set) leaves its slot without a key.
        try {
            setKey(long(position), AnsiCodec::toUnicode(pieces.at(k)));
        } catch (const RuntimeError&) {
        }
    }
}

void orbxImageList::InitProperties()
{
    Create();
}

void orbxImageList::ReadProperties(const PropertyBag& bag)
{
    // Missing sizes default to 16 x 16 and the depth to 0; a refused size leaves the list
    // uncreated and empty.
    m_sizeX = bag.read(QStringLiteral("IconSizeX"), 16).toInt();
    m_sizeY = bag.read(QStringLiteral("IconSizeY"), 16).toInt();
    m_depth = bag.read(QStringLiteral("ColourDepth"), 0).toInt();
    if (!Create())
        return;
    const qint64 size = bag.read(QStringLiteral("Size"), 0).toLongLong();
    if (size < 1)
        return;
    const QVariant imagesValue = bag.read(QStringLiteral("Images"));
    const QByteArray images = imagesValue.typeId() == QMetaType::QByteArray ? imagesValue.toByteArray()
                                                                            : QByteArray();
    // Size limits how many bytes are read as records, so trailing data in Images is ignored.
    const QByteArray records = images.left(qsizetype(qMin<qint64>(size, images.size())));
    for (qsizetype offset = 0; offset < records.size();) {
        IconRecord icon;
        qsizetype recordSize = 0;
        // A damaged record ends the reading; the images before it stay.
        if (!mSaveIcon::DeserializeIcon(icon, records, offset, recordSize) || recordSize <= 0)
            break;
        m_images << (icon.image.size() == m_cell
                         ? icon.image
                         : icon.image.scaled(m_cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        offset += recordSize;
    }
    resizeKeys();
    const QVariant keys = bag.read(QStringLiteral("Keys"));
    if (keys.typeId() == QMetaType::QByteArray) {
        splitKeys(keys.toByteArray(), 0);
    } else if (keys.isValid()) {
        // Keys given as text: the separator is the character 255.
        QByteArray joined;
        // Text keys are split on U+00FF and each part is encoded back with AnsiCodec before the
        // usual byte split.
        const QStringList parts = keys.toString().split(QChar(0xFF));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                joined += kKeySeparator;
            joined += AnsiCodec::fromUnicode(parts.at(i));
        }
        splitKeys(joined, 0);
    }
}

void orbxImageList::WriteProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("IconSizeX"), m_sizeX, 16);
    bag.write(QStringLiteral("IconSizeY"), m_sizeY, 16);
    bag.write(QStringLiteral("ColourDepth"), m_depth, 0);
    QByteArray records;
    QByteArray keys;
    // A list that has no images or was not created writes zero sizes and empty byte arrays.
    if (m_created && !m_images.isEmpty())
        records = recordsAndKeys(&keys);
    if (records.isEmpty()) {
        bag.write(QStringLiteral("Size"), 0, 0);
        bag.write(QStringLiteral("Images"), QByteArray(), QByteArray());
        bag.write(QStringLiteral("KeyCount"), 0, 0);
        bag.write(QStringLiteral("Keys"), QByteArray(), QByteArray());
        return;
    }
    keys.chop(1); // no separator after the last key
    bag.write(QStringLiteral("Size"), qint32(records.size()), 0);
    bag.write(QStringLiteral("Images"), records, QByteArray());
    bag.write(QStringLiteral("KeyCount"), qint32(ImageCount()), 0);
    bag.write(QStringLiteral("Keys"), keys, QByteArray());
}
