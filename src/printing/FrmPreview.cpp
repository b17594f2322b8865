/*
 * Runs the print preview of the current job, one envelope per page. build creates six flat
 * buttons, a page label and a grey viewport, PicScroll, which holds two image boxes and two scroll
 * bars. The renderer (PreviewEnvelope by default) draws one 1-based page into m_canvas and fills a
 * PageInfo, which sets the label and the previous and next buttons. PicNormal shows the canvas at
 * full size and is moved by the bars; PicShow shows the same canvas scaled to a fitted size, and
 * ZoomPreview switches between them. layoutControls, run on each resize, places everything from
 * PreviewLayout's geometry in twips, and an empty job keeps the window from opening.
 */
#include "FrmPreview.h"

#include "FrmPrintDLG.h"
#include "ModPreviewPrint.h"
#include "ModPrinted.h"
#include "PreviewLayout.h"

#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include "controls/FlatButton.h"
#include "platform/GuardedCall.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace {

// A picture box showing one image at its own size, scaled to the widget.
class ImageBox : public QWidget {
public:
    // Opaque paint: paintEvent always covers the whole rect, either with the image or with the
    // Base colour, so Qt need not clear the background first.
    explicit ImageBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void setImage(const QImage& image)
    {
        // Keeps its own copy of the image, so the caller may reuse or drop its QImage; update()
        // only schedules the repaint.
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // With no image the box is filled plainly, so an opaque widget never shows stale pixels.
        if (m_image.isNull()) {
            p.fillRect(rect(), palette().color(QPalette::Base));
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretches the image to the whole widget and ignores its aspect; the fitted image carries
        // a device pixel ratio, so it lands one pixel per screen pixel.
        p.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};

// The pages there are to show: the smaller of PrintCount and the job list, so a count of 5 with
// only 3 jobs gives 3 pages and paging never runs past the list.
int jobCount()
{
    const ModMain& m = ModMain::get();
    return std::min(m.PrintCount, static_cast<int>(m.PrintJob.size()));
}

} // namespace

FrmPreview::FrmPreview(QWidget* parent, Renderer renderer)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      m_renderer(std::move(renderer))
{
    // An empty std::function falls back to the default renderer, so callers may pass {}.
    if (!m_renderer)
        m_renderer = [](int page, QWidget* p, PageInfo* info) { return PreviewEnvelope::render(page, p, info); };
    setObjectName(QStringLiteral("FrmPreview"));
    setModal(true);
    build();
    // The starting size is given in twips and converted to pixels, like every position in this
    // window.
    resize(PreviewLayout::toPixels(8610), PreviewLayout::toPixels(4920));

    const int kind = ModMain::get().CurrentKind;
    // Decided once, at construction; SetCanvasSize still runs so the full-size box has the kind's
    // size even when nothing will be drawn.
    m_empty = jobCount() < 1;
    SetCanvasSize(kind);
    setWindowTitle(EnvelopeName(kind) + QStringLiteral("打印预览  "));
    if (m_empty) {
        // Print, previous and next stay disabled for an empty job; zoom, exit and settings remain.
        for (int i : {0, 1, 2})
            m_buttons[i]->setEnabled(false);
        return;
    }
    // The first page is drawn at once, so the window opens with a canvas and the label already
    // set.
    m_page = 1;
    redraw();
}

void FrmPreview::build()
{
    struct Btn {
        const char* caption;
        int left;
        QStyle::StandardPixmap icon;
    };
    // Caption, left edge in twips, and icon; the array position is the command number that
    // CmdPreview_Click switches on (0 print, 1 previous, 2 next, 3 zoom, 4 exit, 5 settings).
    const Btn btns[6] = {
        {"打印", 180, QStyle::SP_DialogSaveButton},      {"上一页", 1320, QStyle::SP_ArrowBack},
        {"下一页", 2460, QStyle::SP_ArrowForward},       {"缩放", 3600, QStyle::SP_FileDialogContentsView},
        {"退出", 7560, QStyle::SP_DialogCloseButton},    {"设置", 4680, QStyle::SP_FileDialogDetailedView},
    };
    for (int i = 0; i < 6; ++i) {
        auto* b = new FlatButton(this);
        b->setObjectName(QStringLiteral("CmdPreview"));
        // The command number is also kept as a widget property named Index.
        b->setProperty("Index", i);
        b->setCaption(QString::fromUtf8(btns[i].caption));
        b->setPicture(Picture::bitmap(style()->standardIcon(btns[i].icon).pixmap(16, 16).toImage()));
        b->setEnabled(true);
        b->setGeometry(PreviewLayout::toPixels(QRect(btns[i].left, 120, 1035, 375)));
        // Each click runs its command through runGuarded, with the button's number captured by
        // value.
        connect(b, &FlatButton::Click, this, [this, i] { ControlCodes::runGuarded(this, [this, i] { CmdPreview_Click(i); }); });
        m_buttons[i] = b;
    }
    m_buttons[4]->setCancel(true);

    LabelPages = new QLabel(QStringLiteral("页码"), this);
    LabelPages->setObjectName(QStringLiteral("LabelPages"));
    LabelPages->setGeometry(PreviewLayout::toPixels(QRect(5820, 240, 1700, 255)));

    PicScroll = new QWidget(this);
    PicScroll->setObjectName(QStringLiteral("PicScroll"));
    // Auto-filled with grey, so the strip around a smaller canvas shows as grey rather than the
    // dialog colour.
    PicScroll->setAutoFillBackground(true);
    QPalette pal = PicScroll->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    PicScroll->setPalette(pal);

    PicNormal = new ImageBox(PicScroll);
    PicNormal->setObjectName(QStringLiteral("PicNormal"));
    // Both boxes start at the same corner offset; PicShow stays hidden until the view is zoomed.
    PicNormal->move(PreviewLayout::toPixels(QPoint(120, 120)));
    PicShow = new ImageBox(PicScroll);
    PicShow->setObjectName(QStringLiteral("PicShow"));
    PicShow->move(PreviewLayout::toPixels(QPoint(120, 120)));
    PicShow->hide();

    HScroll = new QScrollBar(Qt::Horizontal, PicScroll);
    HScroll->setObjectName(QStringLiteral("HScroll"));
    HScroll->resize(100, PreviewLayout::toPixels(PreviewLayout::BarThickness));
    VScroll = new QScrollBar(Qt::Vertical, PicScroll);
    VScroll->setObjectName(QStringLiteral("VScroll"));
    VScroll->resize(PreviewLayout::toPixels(PreviewLayout::BarThickness), 100);
    // Bar values are in twips, so one arrow step is 16 pixels converted to twips.
    HScroll->setSingleStep(PreviewLayout::toTwips(16));
    VScroll->setSingleStep(PreviewLayout::toTwips(16));
    connect(HScroll, &QScrollBar::valueChanged, this, &FrmPreview::onHScroll);
    connect(VScroll, &QScrollBar::valueChanged, this, &FrmPreview::onVScroll);
}

FlatButton* FrmPreview::CmdPreview(int index) const
{
    // Any index outside 0..5 gives nullptr rather than reading past the array.
    return index >= 0 && index < 6 ? m_buttons[index] : nullptr;
}

void FrmPreview::Open(QWidget* parent)
{
    // Stack-owned dialog: exec either shows it modally or returns at once for an empty job, and it
    // is destroyed when Open returns.
    FrmPreview w(parent);
    w.exec();
}

int FrmPreview::exec()
{
    // An empty job gives the notice and Rejected without the dialog ever being shown.
    if (m_empty) {
        Dialogs::instance().message(parentWidget(), QStringLiteral("没有可预览的记录"), MsgBox::Exclamation,
                                    QStringLiteral("提示"));
        return QDialog::Rejected;
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    return QDialog::exec();
}

void FrmPreview::SetCanvasSize(int kind)
{
    const QSize t = PreviewEnvelope::canvasTwips(kind);
    // An invalid size leaves the previous canvas size and box size in place.
    if (!t.isValid())
        return;
    m_canvasWidth = t.width();
    m_canvasHeight = t.height();
    // The twips are kept for the scroll maxima, and the pixels size the full-size box.
    PicNormal->resize(PreviewLayout::toPixels(t));
}

void FrmPreview::redraw()
{
    PageInfo info;
    // The rendered page is kept in m_canvas so the fitted view can be rescaled on a zoom without
    // drawing the page again.
    m_canvas = m_renderer(m_page, this, &info);
    static_cast<ImageBox*>(PicNormal)->setImage(m_canvas);
    LabelPages->setText(info.caption);
    // PageInfo decides the paging buttons after every redraw, overriding whatever the click
    // handler set just before.
    m_buttons[1]->setEnabled(info.prevEnabled);
    m_buttons[2]->setEnabled(info.nextEnabled);
    // While zoomed, the fitted image is rebuilt from the new page.
    if (m_zoomed)
        refreshFitted();
}

void FrmPreview::refreshFitted()
{
    // The fitted view is the canvas scaled once, smoothly, to its pixels on screen.
    const qreal dpr = devicePixelRatioF();
    // The target is in device pixels; an 800×500 box at a ratio of 1.5 asks for a 1200×750 image.
    const QSize target = PicShow->size() * dpr;
    // With no page, or a box of zero size, the fitted view is cleared instead of scaled.
    if (m_canvas.isNull() || target.isEmpty()) {
        static_cast<ImageBox*>(PicShow)->setImage(QImage());
        return;
    }
    QImage scaled = m_canvas.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Tagging the ratio makes ImageBox draw the scaled image at the box's logical size instead of
    // enlarging it again.
    scaled.setDevicePixelRatio(dpr);
    static_cast<ImageBox*>(PicShow)->setImage(scaled);
}

void FrmPreview::CmdPreview_Click(int index)
{
    // For an empty job, only zoom, exit and settings still act.
    if (m_empty && index != 3 && index != 4 && index != 5)
        return;
    const int count = jobCount();
    switch (index) {
    case 0:
        // The job is recorded as printed only when PrintEnvelopes reports success.
        if (ModPreviewPrint::PrintEnvelopes(this))
            ModPrinted::SavePrinted(this);
        break;
    case 1:
        // At page 1 the page stays 1, and the page is still redrawn.
        if (m_page <= 1) {
            m_page = 1;
            m_buttons[1]->setEnabled(false);
            m_buttons[2]->setEnabled(true);
        } else {
            --m_page;
            m_buttons[2]->setEnabled(true);
            if (m_page == 1)
                m_buttons[1]->setEnabled(false);
        }
        redraw();
        break;
    case 2:
        // Reaching the second-last page jumps straight to the last: with 3 pages, page 2 goes to 3
        // and page 1 goes to 2; max keeps the page at 1 or more when the count is 0.
        if (m_page >= count - 1) {
            m_page = std::max(1, count);
            m_buttons[2]->setEnabled(false);
            m_buttons[1]->setEnabled(true);
        } else {
            ++m_page;
            m_buttons[1]->setEnabled(true);
        }
        redraw();
        break;
    case 3:
        ZoomPreview();
        break;
    case 4:
        close();
        break;
    case 5: {
        // The settings dialog runs modally and is destroyed at the end of this case; the page is
        // not redrawn afterwards.
        FrmPrintDLG dlg(this);
        dlg.exec();
        break;
    }
    default:
        break;
    }
}

int FrmPreview::viewportWidthTwips() const
{
    // The viewport width in twips, the unit the scroll maxima are computed in.
    return PreviewLayout::toTwips(PicScroll->width());
}

int FrmPreview::viewportHeightTwips() const
{
    return PreviewLayout::toTwips(PicScroll->height());
}

void FrmPreview::ZoomPreview()
{
    // The margin corner in pixels, where the canvas sits when unscrolled.
    const QPoint corner = PreviewLayout::toPixels(QPoint(PreviewLayout::CanvasMargin, PreviewLayout::CanvasMargin));
    if (!m_zoomed) {
        PicNormal->move(corner);
        // The fitted size is computed from the viewport, the frame height and the canvas, and kept
        // so that later layouts place PicShow with the same size.
        m_fittedTwips = PreviewLayout::fittedSize(QSize(viewportWidthTwips(), viewportHeightTwips()),
                                                  PreviewLayout::toTwips(frameGeometry().height()),
                                                  QSize(m_canvasWidth, m_canvasHeight));
        PicShow->resize(PreviewLayout::toPixels(m_fittedTwips));
        m_zoomed = true;
        PicShow->show();
        PicNormal->hide();
        // Rescaled only after the resize, so the image matches the box's new pixel size.
        refreshFitted();
    } else {
        m_zoomed = false;
        PicShow->hide();
        PicNormal->show();
    }
    // The full-size canvas comes back at its corner.
    {
        // Blocking signals keeps the reset to 0 from running the scroll handlers; the explicit
        // move below then puts the canvas at the corner.
        const QSignalBlocker bh(HScroll);
        const QSignalBlocker bv(VScroll);
        HScroll->setValue(0);
        VScroll->setValue(0);
    }
    PicNormal->move(corner);
    applyScrollVisibility();
}

void FrmPreview::applyScrollVisibility()
{
    const QWidget* shown = m_zoomed ? PicShow : PicNormal;
    // A bar is hidden only when the shown box is strictly smaller than the viewport in that
    // direction; an equal size still shows it.
    HScroll->setVisible(!(shown->width() < PicScroll->width()));
    VScroll->setVisible(!(shown->height() < PicScroll->height()));
    // The bars are raised because the image boxes are sibling widgets that could otherwise cover
    // them.
    HScroll->raise();
    VScroll->raise();
}

void FrmPreview::layoutControls()
{
    const QSize client(PreviewLayout::toTwips(width()), PreviewLayout::toTwips(height()));
    // When the box still has exactly the canvas's pixel width, the stored twips are used, so the
    // width is not altered by a round trip through pixels.
    const int canvasWidthNow = PicNormal->width() == PreviewLayout::toPixels(m_canvasWidth)
                                   ? m_canvasWidth
                                   : PreviewLayout::toTwips(PicNormal->width());
    const PreviewLayout::Result r = PreviewLayout::compute(client, QSize(m_canvasWidth, m_canvasHeight), canvasWidthNow,
                                                           m_fittedTwips, m_zoomed);
    // When PreviewLayout reports no valid geometry, nothing is moved or resized.
    if (!r.valid)
        return;
    const PreviewLayout::Geometry& g = r.g;
    PicScroll->setGeometry(PreviewLayout::toPixels(g.viewport));
    VScroll->setGeometry(PreviewLayout::toPixels(g.vScroll));
    HScroll->setGeometry(PreviewLayout::toPixels(g.hScroll));
    PicShow->move(PreviewLayout::toPixels(g.fittedPos));
    {
        // Changing ranges can clamp the bar values and emit valueChanged; blocking keeps the
        // handlers from moving the canvas before its position is worked out below.
        const QSignalBlocker bh(HScroll);
        const QSignalBlocker bv(VScroll);
        HScroll->setRange(0, g.hMaximum);
        VScroll->setRange(0, g.vMaximum);
        HScroll->setPageStep(g.hPageStep);
        VScroll->setPageStep(g.vPageStep);
        // A hidden bar cannot scroll back: its direction starts again at the margin.
        if (!g.hVisible)
            HScroll->setValue(0);
        if (!g.vVisible)
            VScroll->setValue(0);
    }
    // The canvas keeps the scrolled position the bars show.
    QPoint pos = PreviewLayout::toPixels(g.canvasPos);
    // Only the margin position is replaced by the bars' offsets; any other computed position is
    // used as it stands.
    if (g.canvasPos == QPoint(PreviewLayout::CanvasMargin, PreviewLayout::CanvasMargin))
        pos = PreviewLayout::toPixels(QPoint(PreviewLayout::canvasOffset(HScroll->value()),
                                             PreviewLayout::canvasOffset(VScroll->value())));
    PicNormal->move(pos);
    applyScrollVisibility();
}

void FrmPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Nothing is laid out while minimised; the resize that comes with restoring lays the window
    // out again.
    if (isMinimized())
        return;
    layoutControls();
}

void FrmPreview::onHScroll(int value)
{
    // The maximum is computed again from the canvas and the current viewport; when the bar's own
    // maximum differs, it is corrected quietly and the value, which may have been clamped, is read
    // back.
    const int max = PreviewLayout::scrollMaximum(m_canvasWidth, viewportWidthTwips());
    if (HScroll->maximum() != max) {
        const QSignalBlocker b(HScroll);
        HScroll->setMaximum(max);
        value = HScroll->value();
    }
    // Only the horizontal position changes; the vertical bar's offset is kept.
    PicNormal->move(PreviewLayout::toPixels(PreviewLayout::canvasOffset(value)), PicNormal->y());
}

void FrmPreview::onVScroll(int value)
{
    const int max = PreviewLayout::scrollMaximum(m_canvasHeight, viewportHeightTwips());
    if (VScroll->maximum() != max) {
        const QSignalBlocker b(VScroll);
        VScroll->setMaximum(max);
        value = VScroll->value();
    }
    // Only the vertical position changes; the horizontal bar's offset is kept.
    PicNormal->move(PicNormal->x(), PreviewLayout::toPixels(PreviewLayout::canvasOffset(value)));
}
