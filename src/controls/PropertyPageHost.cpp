/*
 * Shows each added page in a tab and keeps one control list that every page reads. Apply and OK
 * push the changed pages through ApplyChanges, while revert and Cancel reload them. Each page's
 * changedChanged signal drives updateApply, so the Apply button is enabled exactly while some page
 * is changed.
 */
#include "PropertyPageHost.h"

#include "PropertyPage.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

PropertyPageHost::PropertyPageHost(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("属性页"));
    m_tabs = new QTabWidget(this);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    m_apply = buttons->addButton(QStringLiteral("应用"), QDialogButtonBox::ApplyRole);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_apply->setObjectName(QStringLiteral("cmdApply"));
    m_ok->setDefault(true);
    m_apply->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
}

void PropertyPageHost::addPage(PropertyPage* page)
{
    m_pages << page;
    m_tabs->addTab(page, page->Caption());
    connect(page, &PropertyPage::changedChanged, this, &PropertyPageHost::updateApply);
    // A page added before any controls are set reads them later, through setSelectedControls or
    // revert.
    if (!m_controls.isEmpty())
        page->setSelectedControls(m_controls);
}

void PropertyPageHost::setSelectedControls(const QList<QObject*>& controls)
{
    m_controls = controls;
    revert();
}

void PropertyPageHost::revert()
{
    for (PropertyPage* page : m_pages) {
        page->setSelectedControls(m_controls);
        page->setChanged(false);
    }
    updateApply();
}

bool PropertyPageHost::apply()
{
    // Pages apply in the order they were added, and the first failure stops the loop. Earlier
    // pages stay applied and cleared, the failing page and later ones stay changed, and applied is
    // not emitted.
    for (PropertyPage* page : m_pages) {
        if (!page->Changed())
            continue;
        try {
            page->ApplyChanges();
        } catch (const PropertyPage::ApplyRefused&) {
            m_tabs->setCurrentWidget(page);
            return false;
        } catch (const RuntimeError& e) {
            m_tabs->setCurrentWidget(page);
            Dialogs::instance().message(this, e.description(), MsgBox::Exclamation);
            return false;
        }
        page->setChanged(false);
    }
    updateApply();
    emit applied();
    return true;
}

void PropertyPageHost::done(int result)
{
    // An OK whose apply fails keeps the dialog open on the failing page.
    if (result == QDialog::Accepted && !apply())
        return;
    if (isWindow()) {
        revert();
        QDialog::done(result);
        return;
    }
    // Inside another window: stay, showing the controls as they now are.
    revert();
    // When embedded, the host never hides. It only records the result and emits finished itself.
    setResult(result);
    emit finished(result);
}

void PropertyPageHost::updateApply()
{
    bool any = false;
    for (const PropertyPage* page : m_pages)
        any = any || page->Changed();
    m_apply->setEnabled(any);
}
