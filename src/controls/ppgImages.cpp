/*
 * Shows the images of the first selected image list as a horizontal strip and lets the user add,
 * remove, clear, reorder and key them. m_selected is the 1-based position of the chosen image, or
 * 0 when there is none; refresh brings it back within the list's count and redraws the labels,
 * buttons and strip. Typing in the key box only sets m_keyEdited, and commitKey writes that key to
 * the list before the selection moves, before adds and moves, on focus loss and on apply. The page
 * draws the strip and handles its clicks, keys and resizes through its own event filter, and the
 * transparency options supply the mask colour for bitmaps being added.
 */
#include "ppgImages.h"

#include "AniCursor.h"
#include "KeyRule.h"
#include "mCommonDialog.h"
#include "orbxImageList.h"
#include "platform/Dialogs.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace {
// One cell is IconSizeX + 2 * kGap wide, e.g. 28 pixels for 16-pixel images; painting, hit-testing
// and cellsShown all use this width.
constexpr int kGap = 6; // pixels around each image of the strip

const QString kAddFilter = QStringLiteral(
    "ImageList 图像 (*.ICO;*.CUR;*.ANI;*.BMP;*.DIB;*.GIF)|*.ICO;*.CUR;*.ANI;*.BMP;*.DIB;*.GIF|"
    "Icon Files (*.ICO)|*.ICO|Cursor Files (*.CUR;*.ANI)|*.CUR;*.ANI|Bitmap Files (*.BMP;*.DIB)|*.BMP;*.DIB|"
    "GIF Files (*.GIF)|*.GIF|All Files (*.*)|*.*");

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The strip of images; the page paints it and takes its keys.
class IconStrip : public QWidget {
public:
    // Strong focus lets the strip take arrow, Home and End keys, which reach stripKey through the
    // page's event filter.
    explicit IconStrip(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("picIcons"));
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(200, 72);
    }
};
}

ppgImages::ppgImages(QWidget* parent)
    : PropertyPage(QStringLiteral("图像"), parent)
{
    setObjectName(QStringLiteral("ppgImages"));
    picIcons = new IconStrip(this);
    // The page paints this widget and handles its mouse, keys and resizes in eventFilter.
    picIcons->installEventFilter(this);
    hscScroll = new QScrollBar(Qt::Horizontal, this);
    hscScroll->setObjectName(QStringLiteral("hscScroll"));
    cmdBack = button(this, "cmdBack", QStringLiteral("<"));
    cmdNext = button(this, "cmdNext", QStringLiteral(">"));
    lblPosition = new QLabel(this);
    txtKey = new QLineEdit(this);
    txtKey->setObjectName(QStringLiteral("txtKey"));
    txtKey->installEventFilter(this);
    chkSetKeys = new QCheckBox(QStringLiteral("添加时生成键"), this);
    chkSetKeys->setObjectName(QStringLiteral("chkSetKeys"));
    // While checked, each added image gets a key from its file's base name, made unique by
    // uniqueKey.
    chkSetKeys->setChecked(true);
    cmdAdd = button(this, "cmdAdd", QStringLiteral("添加..."));
    cmdRemove = button(this, "cmdRemove", QStringLiteral("删除"));
    cmdClear = button(this, "cmdClear", QStringLiteral("清除"));
    cmdMoveUp = button(this, "cmdMoveUp", QStringLiteral("前移"));
    cmdMoveDown = button(this, "cmdMoveDown", QStringLiteral("后移"));
    optTransparentColour[0] = new QRadioButton(QStringLiteral("左上角的颜色"), this);
    optTransparentColour[1] = new QRadioButton(QStringLiteral("指定颜色："), this);
    optTransparentColour[0]->setObjectName(QStringLiteral("optTransparentColour0"));
    optTransparentColour[1]->setObjectName(QStringLiteral("optTransparentColour1"));
    // With this option chosen, maskColour answers -1, and a bitmap's mask then comes from its
    // pixel (0,0).
    optTransparentColour[0]->setChecked(true);
    auto* rgbRow = new QHBoxLayout;
    rgbRow->addWidget(optTransparentColour[1]);
    const char* rgbNames[] = {"红", "绿", "蓝"};
    for (int i = 0; i < 3; ++i) {
        txtRGB[i] = new QLineEdit(QStringLiteral("255"), this);
        txtRGB[i]->setObjectName(QStringLiteral("txtRGB%1").arg(i));
        KeyRule::digits(txtRGB[i], 3);
        txtRGB[i]->setMaximumWidth(40);
        rgbRow->addWidget(new QLabel(QString::fromUtf8(rgbNames[i]), this));
        rgbRow->addWidget(txtRGB[i]);
    }
    // The custom colour boxes start as 255, 0, 255.
    txtRGB[1]->setText(QStringLiteral("0"));
    cmdPickColour = button(this, "cmdPickColour", QStringLiteral("..."));
    rgbRow->addWidget(cmdPickColour);
    rgbRow->addStretch(1);

    auto* nav = new QHBoxLayout;
    nav->addWidget(cmdBack);
    nav->addWidget(hscScroll, 1);
    nav->addWidget(cmdNext);
    nav->addWidget(lblPosition);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(QStringLiteral("键："), this));
    keyRow->addWidget(txtKey, 1);
    keyRow->addWidget(chkSetKeys);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdRemove, cmdClear, cmdMoveUp, cmdMoveDown})
        actions->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picIcons);
    layout->addLayout(nav);
    layout->addLayout(keyRow);
    layout->addLayout(actions);
    layout->addWidget(new QLabel(QStringLiteral("位图的透明色："), this));
    layout->addWidget(optTransparentColour[0]);
    layout->addLayout(rgbRow);
    layout->addStretch(1);

    connect(cmdAdd, &QPushButton::clicked, this, &ppgImages::add);
    connect(cmdRemove, &QPushButton::clicked, this, &ppgImages::remove);
    connect(cmdClear, &QPushButton::clicked, this, &ppgImages::clear);
    connect(cmdMoveUp, &QPushButton::clicked, this, [this] { move(-1); });
    connect(cmdMoveDown, &QPushButton::clicked, this, [this] { move(1); });
    connect(cmdPickColour, &QPushButton::clicked, this, &ppgImages::pickColour);
    // Back and next move by one screenful of cells; QScrollBar clamps the value to its range, so
    // paging past either end stops there.
    connect(cmdBack, &QPushButton::clicked, this, [this] { hscScroll->setValue(hscScroll->value() - cellsShown()); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { hscScroll->setValue(hscScroll->value() + cellsShown()); });
    // The scroll value is the 0-based index of the first cell drawn, so a change needs only a
    // repaint.
    connect(hscScroll, &QScrollBar::valueChanged, picIcons, qOverload<>(&QWidget::update));
    // setText in refresh does not emit textEdited, so only typing marks a key as pending.
    connect(txtKey, &QLineEdit::textEdited, this, [this] {
        m_keyEdited = true;
        setChanged(true);
    });
    auto enableRgb = [this] {
        const bool own = optTransparentColour[1]->isChecked();
        for (QLineEdit* box : txtRGB)
            box->setEnabled(own);
        cmdPickColour->setEnabled(own);
    };
    connect(optTransparentColour[1], &QRadioButton::toggled, this, enableRgb);
    // Called once here so the boxes start disabled, because the top-left option is checked.
    enableRgb();
    refresh();
}

orbxImageList* ppgImages::list() const
{
    return firstSelected<orbxImageList>();
}

// Appends :1, :2, ... until KeyExists fails: with "arrow" and "arrow:1" taken, the result is
// "arrow:2".
QString ppgImages::uniqueKey(const orbxImageList& list, const QString& base)
{
    QString key = base;
    for (int n = 1; list.KeyExists(key); ++n)
        key = base + QLatin1Char(':') + QString::number(n);
    return key;
}

void ppgImages::SelectionChanged()
{
    // A new selection starts at the first image, or at none when the list is missing or empty.
    m_selected = list() && list()->ImageCount() > 0 ? 1 : 0;
    hscScroll->setValue(0);
    refresh();
}

void ppgImages::ApplyChanges()
{
    commitKey();
}

void ppgImages::select(int position)
{
    const int count = list() ? list()->ImageCount() : 0;
    if (count == 0) {
        m_selected = 0;
    } else {
        // The pending key is written to the image it was typed for before the selection moves
        // away.
        if (position != m_selected)
            commitKey();
        // Out-of-range requests are clamped, so with 5 images 0 selects 1 and 7 selects 5.
        m_selected = std::clamp(position, 1, count);
    }
    // Keep the selected image in view.
    if (m_selected > 0) {
        const int first = hscScroll->value();
        // The view scrolls only as far as needed: with 4 cells shown and the view at 0, selecting
        // 6 sets the value to 2, showing images 3 to 6.
        if (m_selected - 1 < first)
            hscScroll->setValue(m_selected - 1);
        else if (m_selected - 1 >= first + cellsShown())
            hscScroll->setValue(m_selected - cellsShown());
    }
    refresh();
}

// Brings m_selected back within 0..count and picks image 1 when images exist but none is chosen.
// The key box is then refilled and m_keyEdited cleared, which discards any uncommitted edit, so
// callers commit first.
void ppgImages::refresh()
{
    orbxImageList* l = list();
    const int count = l ? l->ImageCount() : 0;
    if (m_selected > count)
        m_selected = count;
    if (m_selected == 0 && count > 0)
        m_selected = 1;
    // The maximum is count - 1 so the last image can scroll to the first visible cell.
    hscScroll->setRange(0, qMax(0, count - 1));
    hscScroll->setPageStep(qMax(1, cellsShown()));
    lblPosition->setText(m_selected > 0 ? QStringLiteral("%1 of %2").arg(m_selected).arg(count) : QString());
    // m_selected > 0 holds only when count > 0, which needs a list, so l is not null here.
    txtKey->setText(m_selected > 0 ? l->ItemKey(m_selected) : QString());
    m_keyEdited = false;
    txtKey->setEnabled(m_selected > 0);
    for (QPushButton* b : {cmdRemove, cmdClear, cmdMoveUp, cmdMoveDown})
        b->setEnabled(count > 0);
    cmdAdd->setEnabled(l != nullptr);
    picIcons->update();
}

int ppgImages::cellsShown() const
{
    const orbxImageList* l = list();
    const int cell = (l ? l->IconSizeX() : 16) + 2 * kGap;
    // Counts whole cells only and never less than 1: a 200-pixel strip with 16-pixel images fits
    // 200 / 28 = 7.
    return qMax(1, picIcons->width() / qMax(1, cell));
}

qint64 ppgImages::maskColour() const
{
    if (!optTransparentColour[1]->isChecked())
        return -1;
    // Empty or non-numeric text reads as 0, and values are clamped to 0..255.
    auto channel = [this](int i) { return qBound(0, txtRGB[i]->text().toInt(), 255); };
    return qint64(OleColor::rgb(channel(0), channel(1), channel(2)));
}

void ppgImages::commitKey()
{
    orbxImageList* l = list();
    if (!m_keyEdited || !l || m_selected < 1)
        return;
    // The flag is cleared before the call, so a refused key is reported once and not tried again
    // on the next focus loss.
    m_keyEdited = false;
    try {
        l->setItemKey(m_selected, txtKey->text());
    } catch (const RuntimeError& e) {
        Dialogs::instance().message(this, e.description(), MsgBox::Information);
    }
}

void ppgImages::add()
{
    if (!list())
        return;
    addFiles(mCommonDialog::ShowOpen(this, QStringLiteral("选择添加的图标"), kAddFilter, QStringLiteral("ICO"), true));
}

void ppgImages::addFiles(const QStringList& files)
{
    orbxImageList* l = list();
    if (!l)
        return;
    commitKey();
    for (const QString& path : files) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        const QString ext = info.suffix().toUpper();
        const int before = l->ImageCount();
        // Called once per add, so every frame of an animated cursor gets its own unique key.
        auto keyFor = [&] { return chkSetKeys->isChecked() ? uniqueKey(*l, info.completeBaseName()) : QString(); };
        try {
            if (ext == QLatin1String("ICO")) {
                l->AddFromFile(path, orbxImageList::Icon, keyFor());
            } else if (ext == QLatin1String("CUR")) {
                l->AddFromFile(path, orbxImageList::Cursor, keyFor());
            } else if (ext == QLatin1String("ANI")) {
                const QList<QImage> frames = AniCursor::framesOfFile(path);
                // An empty frame list skips the question and counts as No, and No loads at most
                // the first frame; with no frames nothing is added, and the check below reports
                // the file.
                const int answer = frames.isEmpty() ? MsgBox::No : Dialogs::instance().message(
                    this, QStringLiteral("Do you want to load all frames of the animated cursor file '") + name
                        + QStringLiteral("'?"),
                    MsgBox::YesNo | MsgBox::Question);
                const qsizetype n = answer == MsgBox::Yes ? frames.size() : qMin<qsizetype>(1, frames.size());
                for (qsizetype i = 0; i < n; ++i)
                    l->AddFromHandle(frames.at(i), orbxImageList::Cursor, keyFor());
            } else if (ext == QLatin1String("BMP") || ext == QLatin1String("DIB")) {
                l->AddFromFile(path, orbxImageList::Bitmap, keyFor(), false, maskColour());
            } else {
                // Other extensions, GIF included, go through QImageReader, and a failed read gives
                // a null image to AddFromHandle.
                l->AddFromHandle(QImageReader(path).read(), orbxImageList::Bitmap, keyFor(), maskColour());
            }
        } catch (const RuntimeError&) {
        }
        // Success is judged by the count alone, so a false return, a swallowed RuntimeError and a
        // file yielding no cells all lead to the same message.
        if (l->ImageCount() <= before) {
            Dialogs::instance().message(this, QStringLiteral("The file '") + name
                                                  + QStringLiteral("' could not be loaded.  Please check whether this is a valid image."),
                                        MsgBox::Information);
        }
    }
    refresh();
}

void ppgImages::remove()
{
    orbxImageList* l = list();
    if (!l || m_selected < 1)
        return;
    // The pending key is dropped because its image is going away; refresh then clamps the
    // selection to the new count.
    m_keyEdited = false;
    l->RemoveImage(m_selected);
    refresh();
}

void ppgImages::clear()
{
    orbxImageList* l = list();
    if (!l)
        return;
    if (Dialogs::instance().message(this, QStringLiteral("Are you sure you want to remove all icons?"),
                                    MsgBox::YesNo | MsgBox::Question)
        != MsgBox::Yes)
        return;
    m_keyEdited = false;
    l->Clear();
    m_selected = 0;
    refresh();
}

void ppgImages::move(int step)
{
    orbxImageList* l = list();
    const int to = m_selected + step;
    // hIml is non-null only while the list exists, and the target must lie within 1..count, so
    // Move up on the first image does nothing.
    if (!l || !l->hIml() || m_selected < 1 || to < 1 || to > l->ImageCount())
        return;
    commitKey();
    // Without a flag SwapOrCopyImage swaps the two images, and their keys change places too; the
    // selection then follows the moved image.
    l->SwapOrCopyImage(m_selected, to);
    select(to);
}

void ppgImages::pickColour()
{
    // With the top-left option the dialog starts from colour 0; the choice only fills the boxes,
    // which maskColour reads at the next add.
    const std::optional<quint32> chosen = mCommonDialog::ShowColour(this, quint32(maskColour() < 0 ? 0 : maskColour()));
    if (!chosen)
        return;
    const QColor c = OleColor::toQColorOrBlack(*chosen);
    txtRGB[0]->setText(QString::number(c.red()));
    txtRGB[1]->setText(QString::number(c.green()));
    txtRGB[2]->setText(QString::number(c.blue()));
}

bool ppgImages::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtKey && event->type() == QEvent::FocusOut) {
        commitKey();
    } else if (watched == picIcons) {
        switch (event->type()) {
        case QEvent::Paint:
            paintStrip();
            // Returning true keeps the strip from running its own paint after paintStrip.
            return true;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            picIcons->update();
            break;
        case QEvent::Resize:
            // A new width changes cellsShown, so refresh recomputes the scroll bar's page step.
            refresh();
            break;
        case QEvent::MouseButtonPress: {
            const orbxImageList* l = list();
            if (!l)
                break;
            const int cell = l->IconSizeX() + 2 * kGap;
            // With 28-pixel cells, the view at 3 and a click at x = 60, the hit is 3 + 2 + 1 = 6;
            // clicks past the last image are ignored.
            const int hit = hscScroll->value() + int(static_cast<QMouseEvent*>(event)->position().x()) / cell + 1;
            if (hit <= l->ImageCount())
                select(hit);
            break;
        }
        case QEvent::KeyPress:
            stripKey(static_cast<QKeyEvent*>(event)->key());
            break;
        default:
            break;
        }
    }
    return PropertyPage::eventFilter(watched, event);
}

void ppgImages::stripKey(int key)
{
    const orbxImageList* l = list();
    if (!l || l->ImageCount() == 0)
        return;
    switch (key) {
    // select clamps, so Left on the first image and Right on the last leave the selection where it
    // is.
    case Qt::Key_Left: select(m_selected - 1); break;
    case Qt::Key_Right: select(m_selected + 1); break;
    case Qt::Key_Home: select(1); break;
    case Qt::Key_End: select(l->ImageCount()); break;
    default: break;
    }
}

void ppgImages::paintStrip()
{
    QPainter p(picIcons);
    p.fillRect(picIcons->rect(), OleColor::toQColorOrBlack(OleColor::Window));
    qDrawShadePanel(&p, picIcons->rect(), palette(), true, 1);
    const orbxImageList* l = list();
    if (!l)
        return;
    const int w = l->IconSizeX();
    const int h = l->IconSizeY();
    const int cell = w + 2 * kGap;
    // Images are centred vertically but never drawn nearer than kGap to the top.
    const int top = qMax(kGap, (picIcons->height() - h) / 2);
    // Drawing starts at the first visible image and stops when the images run out or a cell would
    // start beyond the strip's width.
    for (int i = hscScroll->value(), x = 0; i < l->ImageCount() && x < picIcons->width(); ++i, x += cell) {
        l->DrawImage(i + 1, p, x + kGap, top);
        if (i + 1 == m_selected) {
            // The frame reaches kGap / 2 beyond the image on each side; it is drawn as a window
            // panel while the strip has focus and as a thin shaded panel otherwise.
            const QRect frame(x + kGap / 2, top - kGap / 2, w + kGap, h + kGap);
            if (picIcons->hasFocus())
                qDrawWinPanel(&p, frame, palette(), false);
            else
                qDrawShadePanel(&p, frame, palette(), false, 1);
        }
    }
}
