/*
 * Shows a fixed comparison of old envelope names with the new standard kinds, together with a red
 * note and a centred OK button that accepts the dialog. Everything is built once in the
 * constructor inside a vertical layout: a bold centred title, a three-column grid with one row per
 * pair, the wrapped note, and the button row. The dialog keeps no state, and the constructor is
 * its only method.
 */
#include "FrmOldEnvelope.h"

#include "Artwork.h"
#include "controls/FlatButton.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

FrmOldEnvelope::FrmOldEnvelope(QWidget* parent) : InfoDialog(parent)
{
    setObjectName(QStringLiteral("FrmOldEnvelope"));
    setWindowTitle(QStringLiteral("新(旧)标准信封对照表"));
    setWindowIcon(Artwork::windowIcon());
    setFixedSize(Twips::px(4560), Twips::px(4380));
    setFont(QFont(QStringLiteral("宋体"), 9));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);

    auto* title = new QLabel(QStringLiteral("新(旧)标准信封对照"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont bold(QStringLiteral("宋体"), 12, QFont::Bold);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    auto header = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        QFont f(QStringLiteral("宋体"), 9, QFont::Bold);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    grid->addWidget(header(QStringLiteral("旧标准")), 0, 0);
    grid->addWidget(header(QStringLiteral("新标准")), 0, 2);
    // Each pair gives the old name and then the new kind. Adding a pair here adds a grid row,
    // because the loop numbers rows from 1, under the header row at 0.
    const char* rows[][2] = {{"九号信封", "C4号信封"}, {"七号信封", "C5号信封"}, {"六号信封", "ZL号信封"},
                             {"五号信封", "DL号信封"}, {"三号信封", "B6号信封"}};
    int r = 1;
    for (const auto& row : rows) {
        auto* oldName = new QLabel(QString::fromUtf8(row[0]), this);
        oldName->setAlignment(Qt::AlignCenter);
        // The middle column holds a plain one-pixel horizontal line that joins the two names of a
        // row.
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setLineWidth(1);
        auto* newName = new QLabel(QString::fromUtf8(row[1]), this);
        newName->setAlignment(Qt::AlignCenter);
        grid->addWidget(oldName, r, 0);
        grid->addWidget(line, r, 1);
        grid->addWidget(newName, r, 2);
        ++r;
    }
    // Only column 1 stretches, so the joining lines take all spare width while the two name
    // columns keep at least 80 pixels each.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 80);
    grid->setColumnMinimumWidth(2, 80);
    outer->addLayout(grid);

    auto* note = new QLabel(QStringLiteral("注：如果打印旧的标准信封时,请选择新标准中对应的型号信封"), this);
    note->setObjectName(QStringLiteral("Label2"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #ff0000;"));
    outer->addWidget(note);

    auto* ok = new FlatButton(this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    ok->setCaption(QStringLiteral("确定"));
    ok->setEnabled(true);
    ok->setFixedSize(Twips::px(1215), Twips::px(375));
    connect(ok, &FlatButton::Click, this, &QDialog::accept);
    // Stretches on both sides of the button keep it centred in its row whatever the dialog width.
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    outer->addLayout(row);
}
