#include "PropertyPage.h"

PropertyPage::PropertyPage(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption)
{
}

QList<QObject*> PropertyPage::SelectedControls() const
{
    QList<QObject*> out;
    for (const QPointer<QObject>& control : m_controls) {
        if (control)
            out << control.data();
    }
    return out;
}

void PropertyPage::setSelectedControls(const QList<QObject*>& controls)
{
    m_controls.clear();
    for (QObject* control : controls)
        m_controls << QPointer<QObject>(control);
    SelectionChanged();
}

void PropertyPage::setChanged(bool changed)
{
    if (m_changed == changed)
        return;
    m_changed = changed;
    emit changedChanged(changed);
}
