#pragma once
#include "PreviewEnvelope.h"

#include <QDialog>
#include <QImage>
#include <QSize>

#include <functional>

class FlatButton;
class QLabel;
class QScrollBar;
class QWidget;

// The print preview: the current print job one envelope a page over the picture of the blank
// envelope, full size with scroll bars or fitted to the window; prints the whole job.
class FrmPreview : public QDialog {
    Q_OBJECT
public:
    // Draws page (1-based) of the job; the default renders through PreviewEnvelope.
    using Renderer = std::function<QImage(int page, QWidget* parent, PageInfo* info)>;

    explicit FrmPreview(QWidget* parent = nullptr, Renderer renderer = {});

    // Opens the preview of ModMain's print job modally, maximised. An empty job is not shown.
    static void Open(QWidget* parent = nullptr);
    // Shows the window modally unless the job is empty (then "没有可预览的记录" and Rejected).
    int exec() override;

    // CanvasWidth/CanvasHeight of the kind; a kind outside 0..5 keeps them.
    void SetCanvasSize(int kind);
    void ZoomPreview();
    // The six buttons' command.
    void CmdPreview_Click(int index);

    FlatButton* CmdPreview(int index) const;
    int PreviewPage() const { return m_page; }
    int CanvasWidth() const { return m_canvasWidth; }
    int CanvasHeight() const { return m_canvasHeight; }
    bool isZoomed() const { return m_zoomed; }
    // The page as drawn.
    QImage canvasImage() const { return m_canvas; }

    QWidget* PicScroll = nullptr;
    QWidget* PicNormal = nullptr;
    QWidget* PicShow = nullptr;
    QScrollBar* HScroll = nullptr;
    QScrollBar* VScroll = nullptr;
    QLabel* LabelPages = nullptr;

    // Lays the controls out for the current client area (run on every resize).
    void layoutControls();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void redraw();
    void refreshFitted();
    void applyScrollVisibility();
    void onHScroll(int value);
    void onVScroll(int value);
    int viewportWidthTwips() const;
    int viewportHeightTwips() const;

    Renderer m_renderer;
    FlatButton* m_buttons[6] = {};
    QImage m_canvas;
    int m_page = 1;
    int m_canvasWidth = 11800;
    int m_canvasHeight = 7144;
    QSize m_fittedTwips;
    bool m_zoomed = false;
    bool m_empty = false;
};
