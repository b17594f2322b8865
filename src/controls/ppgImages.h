#pragma once
#include "PropertyPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class orbxImageList;

// The image list's page "图像": adds, removes, orders and names the images of the first
// selected list, and chooses the transparent colour of bitmaps added later.
class ppgImages : public PropertyPage {
    Q_OBJECT
public:
    explicit ppgImages(QWidget* parent = nullptr);

    void SelectionChanged() override;
    void ApplyChanges() override;

    // A key not yet in the list: `base`, else base:1, base:2 ...
    static QString uniqueKey(const orbxImageList& list, const QString& base);

    // The selected image (1-based; 0 when the list is empty).
    int selected() const { return m_selected; }
    void select(int position);

    // The buttons' actions.
    void addFiles(const QStringList& files);
    void add();
    void remove();
    void clear();
    void move(int step);
    void pickColour();
    // Sets the edited key on the selected image; an error of the list is shown.
    void commitKey();
    // The mask colour bitmaps are added with: -1 (the top-left pixel) or 0x00BBGGRR.
    qint64 maskColour() const;

    QWidget* picIcons;
    QScrollBar* hscScroll;
    QPushButton* cmdBack;
    QPushButton* cmdNext;
    QLabel* lblPosition;
    QLineEdit* txtKey;
    QCheckBox* chkSetKeys;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdClear;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QRadioButton* optTransparentColour[2];
    QLineEdit* txtRGB[3];
    QPushButton* cmdPickColour;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    orbxImageList* list() const;
    void refresh();
    void paintStrip();
    void stripKey(int key);
    int cellsShown() const;

    int m_selected = 0;
    bool m_keyEdited = false;
};
