#pragma once
#include <QSize>
#include <QUrl>
#include <QWidget>

class QWebEngineView;

// CodeSeek's one window: the lookup page in a web view that fills a small window, centred on
// the screen and kept above the other windows. Closing it ends the program.
class frmMain : public QWidget {
    Q_OBJECT
public:
    frmMain(const QUrl& address, const QString& caption, QWidget* parent = nullptr);

    // The client area: 6090 x 6075 twips.
    static QSize clientSize();

    // Hides the window, shows it again centred and on top, then loads the page.
    void Form_Load();

    QWebEngineView* Web() const { return m_web; }

private:
    QUrl m_address;
    QWebEngineView* m_web;
};
