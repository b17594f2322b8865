/*
 * Base for one property page. It holds the host's controls as guarded pointers, has the subclass
 * reload them through SelectionChanged, and emits changedChanged only when the edited flag flips.
 */
#include "PropertyPage.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The select-all is queued to the next event-loop pass, so it runs after the box has
            // handled the focus event itself; returning false still lets the box see that event.
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
        return false;
    }
};
}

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

void PropertyPage::selectAllOnEntry(QLineEdit* box)
{
    static const auto filterName = QStringLiteral("selectAllOnFocus");
    // One filter per page serves every box; it is found again by its object name among the page's
    // direct children.
    auto* filter = findChild<SelectAllOnFocus*>(filterName, Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new SelectAllOnFocus(this);
        filter->setObjectName(filterName);
    }
    box->installEventFilter(filter);
}
