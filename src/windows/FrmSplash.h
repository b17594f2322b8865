#pragma once
#include <QWidget>

// The start-up picture, up while the main window loads. A key press closes it early.
class FrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit FrmSplash(QWidget* parent = nullptr);
    // Shows it centred and lets it paint before the caller goes on loading.
    void showAndPaint();

protected:
    // A message box or window that start-up raises meanwhile must not sit hidden under it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap m_background;
    QPixmap m_logo;
};
