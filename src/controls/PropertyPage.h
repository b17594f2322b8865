#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// One page of a property-page host: plain widgets over the public properties of the controls
// the host edits. The host hands the page its selected controls and asks it to apply.
class QLineEdit;

class PropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPage(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }

    // The controls being edited, in selection order; a control deleted meanwhile is left out.
    QList<QObject*> SelectedControls() const;
    // Hands the page its controls and lets it read them (SelectionChanged).
    void setSelectedControls(const QList<QObject*>& controls);

    // True while the page holds edits not yet applied (the host's Apply button follows it).
    bool Changed() const { return m_changed; }
    void setChanged(bool changed);

    // Fills the fields from the selected controls.
    virtual void SelectionChanged() = 0;
    // Writes the fields to the selected controls. A page that refuses its fields (and has said
    // why) throws ApplyRefused; a control's RuntimeError is shown by the host. Either way the
    // page stays changed.
    virtual void ApplyChanges() = 0;
    struct ApplyRefused {};

signals:
    void changedChanged(bool changed);

protected:
    // The first selected control as T, or null.
    template <class T>
    T* firstSelected() const
    {
        const QList<QObject*> controls = SelectedControls();
        return controls.isEmpty() ? nullptr : qobject_cast<T*>(controls.first());
    }
    // Connects an editor's change signal to setChanged(true).
    template <class Sender, class Signal>
    void marksChanged(Sender* sender, Signal signal)
    {
        connect(sender, signal, this, [this] { setChanged(true); });
    }

    // Entering the box selects its whole text.
    void selectAllOnEntry(QLineEdit* box);

private:
    QString m_caption;
    QList<QPointer<QObject>> m_controls;
    bool m_changed = false;
};
