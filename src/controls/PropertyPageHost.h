#pragma once
#include <QDialog>
#include <QList>

class PropertyPage;
class QPushButton;
class QTabWidget;

// The property pages of one or more controls in tabs, with OK, Cancel and Apply. Apply (and
// OK) let every changed page write its fields; Cancel drops the edits. Shown as a window it
// closes on OK and Cancel; placed inside another window it stays and reads the controls again.
class PropertyPageHost : public QDialog {
    Q_OBJECT
public:
    explicit PropertyPageHost(QWidget* parent = nullptr);

    // Takes the page; its tab shows the page's caption.
    void addPage(PropertyPage* page);
    QList<PropertyPage*> pages() const { return m_pages; }
    QTabWidget* tabs() const { return m_tabs; }

    // The controls every page edits (the first is the one most pages read).
    void setSelectedControls(const QList<QObject*>& controls);
    QList<QObject*> selectedControls() const { return m_controls; }

    // Applies every changed page; false (and the page's tab shown) when a control refused a
    // value, whose error has been shown.
    bool apply();
    // Reads the controls into every page again, dropping the edits.
    void revert();

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* applyButton() const { return m_apply; }

    void done(int result) override;

signals:
    // Every changed page has written its fields.
    void applied();

private:
    void updateApply();

    QTabWidget* m_tabs;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_apply;
    QList<PropertyPage*> m_pages;
    QList<QObject*> m_controls;
};
