// Draws the pictures of the blank envelopes (pic/<code>.jpg) at 96 dpi: outline, postal-code
// boxes, stamp box and, for EMS, the waybill form. The boxes sit where the preview puts the texts
// of the shipped layouts in data/ini; both are in millimetres of the envelope.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdio>

namespace {
constexpr double PxPerMm = 96.0 / 25.4;
const QColor Paper(252, 250, 244);
const QColor Ink(200, 40, 40);
const QColor Grey(120, 120, 120);

struct Standard {
    const char* code;
    double w, h;
    double rightEdge; // sender postal-code boxes end here
    // The preview places the texts with offsets of its own, not the printer's: the form is
    // moved by the difference so the texts land in its boxes there.
    double dx, dy;
    // Top of the sender postal code in the layout (7-5) and the preview's top offset: its boxes
    // sit around the digits, clear of the note at the canvas's foot.
    double senderCodeY, previewTop;
};

class Sheet {
public:
    Sheet(double wMm, double hMm)
        : image(qRound(wMm * PxPerMm), qRound(hMm * PxPerMm), QImage::Format_RGB32), w(wMm), h(hMm)
    {
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Paper);
        p.begin(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(PxPerMm, PxPerMm);
        pen(Grey, 0.4);
        p.drawRect(QRectF(0.2, 0.2, w - 0.4, h - 0.4));
    }
    void pen(const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine)
    {
        p.setPen(QPen(c, width, style));
        p.setBrush(Qt::NoBrush);
    }
    // Text of em height emMm with its top-left at (x, y).
    void text(double x, double y, const QString& s, double emMm, const QColor& c = Grey, bool bold = false)
    {
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPointSizeF(emMm * 72.0 / 96.0);
        f.setBold(bold);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRectF(x, y, 400, emMm * 1.6), Qt::AlignLeft | Qt::AlignTop, s);
    }
    void boxes(double x, double y, double bw, double bh, double pitch, int n, const QColor& c = Ink)
    {
        pen(c, 0.35);
        for (int k = 0; k < n; ++k)
            p.drawRect(QRectF(x + pitch * k, y, bw, bh));
    }
    void line(double x1, double y1, double x2, double y2, double width = 0.3, const QColor& c = Grey)
    {
        pen(c, width);
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    bool save(const QString& file)
    {
        p.end();
        return image.save(file, "JPG", 92);
    }

    QPainter p;
    QImage image;
    double w, h;
};

bool drawStandard(const Standard& k, const QString& folder)
{
    Sheet s(k.w, k.h);
    s.text(4, 1, QString::fromLatin1(k.code) + QStringLiteral("  %1 × %2 mm").arg(k.w).arg(k.h), 2.2);
    s.p.translate(k.dx, k.dy);
    // Recipient postal code: six red boxes.
    s.boxes(12, 10, 8, 10, 10, 6);
    // Stamp box.
    const double sw = k.w > 200 ? 24 : 20;
    const double sh = k.w > 200 ? 28 : 24;
    s.pen(Ink, 0.35);
    s.p.drawRect(QRectF(k.w - 10 - sw, 8, sw, sh));
    s.pen(Ink, 0.25, Qt::DashLine);
    s.p.drawRect(QRectF(k.w - 10 - sw + 1.5, 9.5, sw - 3, sh - 3));
    s.text(k.w - 10 - sw + sw / 2 - 5, 8 + sh / 2 - 2.2, QStringLiteral("贴邮票处"), 2.5, Ink);
    // Sender postal code at the bottom right.
    const double bw = 7, bh = 8, pitch = 8.5;
    const double x0 = k.rightEdge - 5 * pitch - bw;
    const double y0 = k.senderCodeY + k.previewTop - k.dy - 0.8;
    s.boxes(x0, y0, bw, bh, pitch, 6);
    s.text(x0 - 14.5, y0 + 2, QStringLiteral("邮政编码"), 3, Ink);
    return s.save(QDir(folder).filePath(QString::fromLatin1(k.code) + QStringLiteral(".jpg")));
}

bool drawEms(const QString& folder)
{
    // The waybill is as wide as the preview's EMS canvas, so it also fits across A4.
    const double W = 208, H = 126;
    // Where the recipient half begins.
    const double R = 103;
    Sheet s(W, H);
    s.text(3, 0.8, QStringLiteral("EMS  %1 × %2 mm").arg(W).arg(H), 2.2);
    // The preview's offsets: 8 mm left, 4 mm down.
    s.p.translate(-8, 4);
    const QColor form(40, 110, 60);
    s.p.fillRect(QRectF(0.4, 0.4, W + 8 - 0.8, 10.6), QColor(225, 240, 228));
    s.text(74, 2, QStringLiteral("特快专递邮件详情单"), 5, form, true);
    s.line(0, 11, W + 8, 11, 0.4, form);
    s.line(R, 11, R, 62, 0.4, form);
    s.line(0, 62, W + 8, 62, 0.4, form);
    s.line(R, 62, R, H, 0.4, form);
    const double lab = 3.2;
    // The left labels start inside the part the preview shows.
    const double labX = 10;
    // Sender half.
    // Rows: the names at 12.5, the units (two lines) from 18.7, the addresses (three lines)
    // from 29.7 mm of the layout.
    s.text(labX, 13, QStringLiteral("寄件人姓名"), lab, form);
    s.text(68, 13, QStringLiteral("电话"), lab, form);
    s.text(labX, 20, QStringLiteral("单位名称"), lab, form);
    s.text(labX, 30.5, QStringLiteral("地址"), lab, form);
    for (double y : {18.6, 28.9, 47.8})
        s.line(29, y, R - 3, y, 0.2, form);
    s.text(45, 50.5, QStringLiteral("邮政编码"), lab, form);
    s.boxes(60, 49, 6, 8, 7, 6, form);
    // Recipient half.
    s.text(R + 2, 13, QStringLiteral("收件人姓名"), lab, form);
    s.text(R + 63, 13, QStringLiteral("电话"), lab, form);
    s.text(R + 2, 20, QStringLiteral("单位名称"), lab, form);
    s.text(R + 2, 30.5, QStringLiteral("地址"), lab, form);
    for (double y : {18.6, 28.9, 47.8})
        s.line(R + 24, y, W + 5, y, 0.2, form);
    s.text(R + 2, 51, QStringLiteral("城市"), lab, form);
    s.line(R + 14, 57.5, R + 43, 57.5, 0.2, form);
    s.text(R + 45, 51, QStringLiteral("邮编"), lab, form);
    s.boxes(R + 60, 49, 6, 8, 7, 6, form);
    // Contents type: three boxes at 0, 10.5 and 27 mm.
    s.text(labX, 64.5, QStringLiteral("内件类型"), lab, form);
    s.boxes(30, 64.8, 4, 4, 0, 1, form);
    s.boxes(40.5, 64.8, 4, 4, 0, 1, form);
    s.boxes(57, 64.8, 4, 4, 0, 1, form);
    s.text(34.6, 65, QStringLiteral("信函"), 2.4, form);
    s.text(45.1, 65, QStringLiteral("文件资料"), 2.4, form);
    s.text(61.6, 65, QStringLiteral("物品"), 2.4, form);
    // Goods and quantities.
    s.text(labX, 77, QStringLiteral("内件品名"), lab, form);
    s.text(30, 71, QStringLiteral("品名"), 2.4, form);
    s.text(80, 71, QStringLiteral("数量"), 2.4, form);
    for (double y : {83, 90, 97})
        s.line(29, y, R - 3, y, 0.2, form);
    s.line(78, 74, 78, 97, 0.2, form);
    // Insured: tick box and five amount boxes.
    s.text(R + 2, 65, QStringLiteral("保价"), lab, form);
    s.boxes(R + 10, 73.2, 5, 5, 0, 1, form);
    s.text(R + 16, 74, QStringLiteral("保价金额(大写)"), 2.4, form);
    s.boxes(R + 38.3, 71.5, 6, 8, 7, 5, form);
    const QString units = QStringLiteral("万仟佰拾元");
    for (int k = 0; k < 5; ++k)
        s.text(R + 38.3 + 7 * k + 1.8, 80.3, units.mid(k, 1), 2.4, form);
    s.text(R + 2, 101, QStringLiteral("交寄人签名"), lab, form);
    s.line(R + 29, 107.5, W + 5, 107.5, 0.2, form);
    return s.save(QDir(folder).filePath(QStringLiteral("EMS.jpg")));
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: envpictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const Standard kinds[] = {
        // dx, dy: preview offsets less those the layouts are printed with (C4 landscape, the others portrait).
        {"C4", 324, 229, 300, 3 + 4, 8 - 10, 203.63, 8}, {"C5", 229, 162, 210, -6 + 6, 0 + 8, 146.63, 0},
        {"ZL", 230, 120, 210, 4, 7, 97.63, 7}, {"DL", 220, 110, 200, 4, 8, 87.63, 8},
        {"B6", 176, 125, 160, 3, 4, 109.63, 4},
    };
    bool ok = drawEms(folder);
    for (const Standard& k : kinds)
        ok = drawStandard(k, folder) && ok;
    return ok ? 0 : 1;
}
