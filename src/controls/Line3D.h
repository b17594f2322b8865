#pragma once
#include "platform/PropertyBag.h"

#include <QWidget>

// An engraved or embossed separator line, horizontal when at least as wide as high. Its thin
// side snaps back to the line's thickness (2 pixels, 1 for the single line) after every resize.
class Line3D : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int LineTypes READ lineTypes WRITE setLineTypes)
    Q_PROPERTY(quint32 Border3DHighlight READ border3DHighlight WRITE setBorder3DHighlight)
    Q_PROPERTY(quint32 Border3DShadow READ border3DShadow WRITE setBorder3DShadow)
    Q_PROPERTY(int DrawStyle READ drawStyle WRITE setDrawStyle)

public:
    // 1 shadow then highlight (engraved), 2 highlight then shadow (raised), other one shadow line.
    enum LineType { Engraved = 1, Raised = 2 };

    explicit Line3D(QWidget* parent = nullptr);

    int lineTypes() const { return m_lineTypes; }
    void setLineTypes(int type);
    quint32 border3DHighlight() const { return m_highlight; }
    void setBorder3DHighlight(quint32 colour);
    quint32 border3DShadow() const { return m_shadow; }
    void setBorder3DShadow(quint32 colour);
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside solid.
    int drawStyle() const { return m_drawStyle; }
    void setDrawStyle(int style);

    bool isHorizontal() const { return width() >= height(); }
    // Lines the current type draws: 2 or 1.
    int thickness() const;

    // Saved property set: all four keys are always written; a missing key reads as its default
    // (DrawStyle: the current style), a key that cannot be read is skipped and the current value kept.
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    QSize sizeHint() const override;

signals:
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void snap();

    int m_lineTypes = Engraved;
    quint32 m_highlight = 0x80000014u;
    quint32 m_shadow = 0x80000010u;
    int m_drawStyle = 0;
    bool m_snapping = false;
};
