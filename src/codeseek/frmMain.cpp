/*
 * Builds a window whose margin-free layout holds only the web view, sized from fixed twips.
 * Form_Load centres it, keeps it above other windows and shows it, then loads the address.
 */
#include "frmMain.h"

#include "CenterTopmost.h"
#include "platform/Twips.h"

#include <QVBoxLayout>
#include <QWebEngineView>

frmMain::frmMain(const QUrl& address, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window), m_address(address), m_web(new QWebEngineView(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(caption);
    m_web->setObjectName(QStringLiteral("Web"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_web);
    resize(clientSize());
}

QSize frmMain::clientSize()
{
    // Integer division truncates each side to whole pixels.
    return QSize(6090 / Twips::kFixedPerPixel, 6075 / Twips::kFixedPerPixel);
}

void frmMain::Form_Load()
{
    hide();
    CenterTopmost(*this);
    m_web->load(m_address);
}
