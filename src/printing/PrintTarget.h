#pragma once
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class QPainter;
class QPaintDevice;

// A surface that envelopes are drawn on, in twips (1440 a inch) from the surface's top-left
// corner. Text is placed by the top of its line; widths and heights are measured on the
// surface itself.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    virtual void setFont(const QString& name, double pointSize, bool bold, bool italic) = 0;
    // Width of s in the current font, twips.
    virtual double textWidth(const QString& s) = 0;
    // Height of one line of the current font, twips.
    virtual double lineHeight() = 0;
    // Width of s in the current font as a printer lays it out, twips: the same on every surface,
    // so what is chosen by measuring comes out alike on paper and on the screen.
    virtual double printWidth(const QString& s) { return textWidth(s); }
    // Writes s with the top of its line at yTop.
    virtual void drawText(double x, double yTop, const QString& s) = 0;
    // Starts the next page; false when the device refused.
    virtual bool newPage() { return true; }
    // Colour of the text drawn from now on (black at the start).
    virtual void setTextColor(const QColor&) {}
    // Outline of the box from (x1, y1) to (x2, y2): a thin solid black line.
    virtual void drawRect(double, double, double, double) {}
    // A picture scaled into the box at (x, y), w x h.
    virtual void drawPicture(double, double, double, double, const QImage&) {}
};

// Draws through a QPainter on any paint device; twips become device pixels here only
// (the painter is never scaled, so fonts keep their device size).
class PainterTarget : public PrintTarget {
public:
    // The painter must be active on device for the life of this object.
    PainterTarget(QPainter* painter, QPaintDevice* device);

    void setFont(const QString& name, double pointSize, bool bold, bool italic) override;
    double textWidth(const QString& s) override;
    double lineHeight() override;
    // Measured at 1200 dpi whatever the device.
    double printWidth(const QString& s) override;
    void drawText(double x, double yTop, const QString& s) override;
    void setTextColor(const QColor& colour) override;
    void drawRect(double x1, double y1, double x2, double y2) override;
    void drawPicture(double x, double y, double w, double h, const QImage& picture) override;

    // Draws with another painter or device from now on (a new page starts afresh).
    void setPainter(QPainter* painter, QPaintDevice* device);
    QPainter* painter() const { return m_painter; }
    // The font drawn with (after setFont).
    const QFont& font() const { return m_font; }
    double pixelsPerTwipX() const { return m_sx; }
    double pixelsPerTwipY() const { return m_sy; }

private:
    void applyFont();

    // A font asked for, with its metrics on the device; kept for the life of the target (a
    // job uses a handful), dropped when the device's resolution changes.
    struct FontEntry {
        QString name;
        double pointSize = 0;
        bool bold = false;
        bool italic = false;
        QFont font;
        std::shared_ptr<class QFontMetricsF> metrics;
        std::shared_ptr<class QFontMetricsF> printMetrics; // at 1200 dpi, when asked for
        double ascent = 0.0;
        double lineSpacing = 0.0;
        // Widths measured in this font (the sender's texts come back on every envelope);
        // forgotten when full.
        QHash<QString, double> widths;
    };

    QPainter* m_painter = nullptr;
    QPaintDevice* m_device = nullptr;
    double m_sx = 1.0;
    double m_sy = 1.0;
    QFont m_font;
    bool m_fontApplied = false;
    double m_ascent = 0.0;
    double m_lineSpacing = 0.0;
    std::shared_ptr<class QFontMetricsF> m_metrics;
    QList<FontEntry> m_fonts;
    int m_current = -1;
};

// A picture at 96 dpi (15 twips a pixel), as the preview draws on.
class ImageTarget : public PainterTarget {
public:
    // Width and height in pixels; the picture starts white, or with background drawn over it.
    ImageTarget(int width, int height, const QImage& background = QImage());
    ~ImageTarget() override;

    // Ends drawing and gives the picture.
    QImage image();

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_ownPainter;
};

// Records what is drawn, with fixed metrics: a wide (CJK) character is one em (20 twips a
// point) wide, any other half of that, and a line is one em high. For tests of placement.
class RecordingTarget : public PrintTarget {
public:
    struct Item {
        double x = 0;
        double y = 0;
        QString text;
        QString font;
        double size = 0;
        bool bold = false;
        bool italic = false;
        int page = 0;
        QColor color = Qt::black;
    };

    // A box outline, or a picture's box.
    struct Box {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        int page = 0;
        bool picture = false;
    };

    QList<Item> items;
    QList<Box> boxes;
    int page = 0;

    void setFont(const QString& name, double pointSize, bool bold, bool italic) override;
    double textWidth(const QString& s) override;
    double lineHeight() override;
    void drawText(double x, double yTop, const QString& s) override;
    bool newPage() override;
    void setTextColor(const QColor& colour) override { m_color = colour; }
    void drawRect(double x1, double y1, double x2, double y2) override;
    void drawPicture(double x, double y, double w, double h, const QImage& picture) override;

    QStringList texts() const;

private:
    QColor m_color = Qt::black;
    QString m_font;
    double m_size = 0;
    bool m_bold = false;
    bool m_italic = false;
};
