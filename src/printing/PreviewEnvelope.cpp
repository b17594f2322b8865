/*
 * Draws one page of the current print job as an envelope preview, either on any PrintTarget
 * through draw or into a 96-dpi image through render. render picks the canvas for ModMain's
 * CurrentKind and passes a callback that paints the envelope picture first. draw reads the job,
 * count and kind from ModMain and builds a render context from freshly loaded settings with the
 * fixed preview offsets. It wraps the target in FontMemo so the red note can reuse the face, bold
 * and italic of the last font set. The same kind number indexes previewOffsets, canvasTwips and
 * envelopePicture.
 */
#include "PreviewEnvelope.h"

#include "EnvelopeFieldMap.h"
#include "ModPreviewPrint.h"
#include "PrintTarget.h"

#include "shell/ModMain.h"
#include "shell/modFunction.h"

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"

#include <QDebug>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {
// Passes everything on and remembers the last font set, which the note keeps.
class FontMemo : public PrintTarget {
public:
    explicit FontMemo(PrintTarget& t) : m_t(t) {}
    // The point size is not kept, because the note always uses 10 points.
    void setFont(const QString& name, double pointSize, bool bold, bool italic) override
    {
        name_ = name;
        bold_ = bold;
        italic_ = italic;
        m_t.setFont(name, pointSize, bold, italic);
    }
    double textWidth(const QString& s) override { return m_t.textWidth(s); }
    double lineHeight() override { return m_t.lineHeight(); }
    double printWidth(const QString& s) override { return m_t.printWidth(s); }
    void drawText(double x, double yTop, const QString& s) override { m_t.drawText(x, yTop, s); }
    bool newPage() override { return m_t.newPage(); }
    void setTextColor(const QColor& c) override { m_t.setTextColor(c); }

    QString name_;
    bool bold_ = false;
    bool italic_ = false;

private:
    PrintTarget& m_t;
};
} // namespace

// Kinds 0 to 5 each have their own pair of offsets, and only kind 0 has no right edge; any other
// number gets zero offsets and no edge.
PreviewEnvelope::Offsets PreviewEnvelope::previewOffsets(int kind)
{
    switch (kind) {
    case 0: return {4, -8, std::nullopt};
    case 1: return {8, 3, 300.0};
    case 2: return {0, -6, 220.0};
    case 3: return {7, 4, 220.0};
    case 4: return {8, 4, 210.0};
    case 5: return {4, 3, 160.0};
    default: return {};
    }
}

QSize PreviewEnvelope::canvasTwips(int kind)
{
    switch (kind) {
    case 0: return {11800, 7144};
    case 1: return {18370, 12984};
    case 2: return {12984, 9185};
    case 3: return {13154, 6730};
    case 4: return {12474, 6237};
    case 5: return {9979, 7787};
    default: return {};
    }
}

// At 15 twips a pixel the EMS canvas of 11800 x 7144 twips becomes 787 x 476 pixels after
// rounding. An invalid size from canvasTwips passes through, so callers can tell the kind is
// unknown.
QSize PreviewEnvelope::canvasPixels(int kind)
{
    const QSize t = canvasTwips(kind);
    if (!t.isValid())
        return {};
    return {qRound(t.width() / double(Twips::kFixedPerPixel)), qRound(t.height() / double(Twips::kFixedPerPixel))};
}

// Page 1 of 3 gives prev off and next on; a single page disables both.
PageInfo PreviewEnvelope::pageInfo(int page, int count)
{
    PageInfo info;
    info.caption = QStringLiteral("第%1页,共%2页").arg(page).arg(count);
    info.prevEnabled = page != 1;
    info.nextEnabled = page != count;
    return info;
}

QString PreviewEnvelope::NoteText()
{
    return QStringLiteral("此预览仅供数据检验,因打印机不同,具体预览位置与打印机实际位置有偏差,以第一次打印时校准为主!!!");
}

QImage PreviewEnvelope::envelopePicture(int kind)
{
    const QString code = EnvelopeCode(kind);
    if (code.isEmpty())
        return {};
    const QString folder = AppPaths::file(QStringLiteral("pic"));
    const QString name = code + QStringLiteral(".jpg");
    // A missing file returns a null image quietly; only a file that exists but cannot be decoded
    // is logged.
    if (!FileInFolder(folder, name))
        return {};
    QImageReader reader(folder + QLatin1Char('/') + name);
    QImage img = reader.read();
    if (img.isNull())
        qWarning() << "envelope picture not read:" << reader.fileName() << reader.errorString();
    return img;
}

PageInfo PreviewEnvelope::draw(PrintTarget& target, int page, double canvasHeightTwips, QWidget* parent,
                               const std::function<void(const QImage&)>& background)
{
    ModMain& m = ModMain::get();
    // Taking the smaller of PrintCount and the job's size keeps page-1 inside PrintJob even when
    // PrintCount is larger than the number of rows.
    const int count = std::min(m.PrintCount, static_cast<int>(m.PrintJob.size()));
    if (count < 1 || page < 1 || page > count) {
        PageInfo none;
        // A page outside a non-empty job still gets its caption, but drawn stays false and both
        // buttons stay disabled.
        none.caption = count < 1 ? QString() : QStringLiteral("第%1页,共%2页").arg(page).arg(count);
        return none;
    }

    const PrintSettings settings = ModPreviewPrint::LoadPrintSettings();
    RenderContext ctx = ModPreviewPrint::MakeRenderContext(settings);
    const Offsets o = previewOffsets(m.CurrentKind);
    ctx.topOffset = o.top;
    ctx.leftOffset = o.left;
    // Without a right edge 0 is passed, which PlaceField treats as no right alignment.
    ctx.rightEdge = o.rightEdge.value_or(0.0);
    ctx.preview = true;

    PageInfo info = pageInfo(page, count);
    info.drawn = true;

    const QImage picture = envelopePicture(m.CurrentKind);
    // The callback runs before any field is drawn, so the fields land on top of the picture; it
    // also receives a null image when none was found.
    if (background)
        background(picture);
    if (picture.isNull())
        Dialogs::instance().message(parent, QStringLiteral("没有当前信封的图片"), MsgBox::Exclamation,
                                    QStringLiteral("提示"));

    FontMemo t(target);
    t.setTextColor(Qt::black);
    renderEnvelope(ctx, m.PrintJob.at(page - 1), t);

    t.setTextColor(QColor(255, 0, 0));
    // The note reuses the face and style of the last setFont a field made, even one whose print
    // flag was off, at 10 points.
    t.setFont(t.name_, 10, t.bold_, t.italic_);
    t.drawText(200, canvasHeightTwips - 400, NoteText());
    // Black is restored so later drawing on the caller's target does not inherit the red.
    t.setTextColor(Qt::black);
    return info;
}

QImage PreviewEnvelope::render(int page, QWidget* parent, PageInfo* info)
{
    const int kind = ModMain::get().CurrentKind;
    QSize px = canvasPixels(kind);
    QSize twips = canvasTwips(kind);
    if (!px.isValid()) {
        // A kind outside the table keeps the EMS canvas.
        px = canvasPixels(0);
        twips = canvasTwips(0);
    }
    ImageTarget target(px.width(), px.height());
    QPainter* p = target.painter();
    // The picture is drawn unscaled at the canvas corner; with a null picture the canvas stays
    // white.
    const PageInfo result = draw(target, page, twips.height(), parent, [p](const QImage& picture) {
        if (p && !picture.isNull())
            p->drawImage(QPointF(0, 0), picture);
    });
    if (info)
        *info = result;
    // image() ends the painter before the picture is returned.
    return target.image();
}
