#pragma once
#include <QDialog>
#include <QKeyEvent>

// A dialog with no cancel button: Esc does not close it; its own button or the frame does.
class InfoDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};
