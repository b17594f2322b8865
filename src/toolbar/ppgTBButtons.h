#pragma once
#include "controls/PropertyPage.h"
#include "platform/Picture.h"

#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class ovkToolbar;

// The toolbar's page "按钮": one button at a time, chosen by number; adds, removes and moves
// buttons and edits the per-button properties of the first selected toolbar.
class ppgTBButtons : public PropertyPage {
    Q_OBJECT
public:
    explicit ppgTBButtons(QWidget* parent = nullptr);

    void SelectionChanged() override;
    void ApplyChanges() override;

    // The number of the button shown (0 while the toolbar has none).
    int shownButton() const { return m_shown; }
    // Shows button n (applying unapplied edits of the one shown before).
    void showButton(int n);

    enum Action { AddAction = 0, RemoveAction, LeftAction, RightAction, MoveAction };
    void runAction(int action);
    // The picture frames: 0 picture, 1 hover, 2 down.
    void browsePicture(int frame);
    void clearPicture(int frame);
    void browseMaskColour();

    QLineEdit* txtField[7];
    QScrollBar* hsbIDX;
    QPushButton* btnAction[5];
    QComboBox* cboStyle;
    QCheckBox* chkEnabled;
    QCheckBox* chkChecked;
    QCheckBox* chkVisible;
    QCheckBox* chkCaption;
    QCheckBox* chkUseMask;
    QLabel* shpCol;
    QPushButton* cmdBrowse;
    QLabel* picImg[3];
    QPushButton* btnBrowse[3];
    QPushButton* btnClear[3];

private:
    ovkToolbar* toolbar() const { return m_toolbar; }
    void enableFields(bool on);
    void fill();
    void setScrollRange();
    void setPicture(int frame, const Picture& picture);
    void setMaskColour(quint32 colour);

    QPointer<ovkToolbar> m_toolbar;
    int m_shown = 0;
    int m_lastShown = 0;
    bool m_filling = false;
    Picture m_pictures[3];
    quint32 m_maskColour = 0;
    QList<QWidget*> m_fieldsE; // enabled only while a button is shown
};
