/*
 * Builds the about box: logo, product title and version on top, a grid of contact links, a 3D line
 * and an OK button that accepts the dialog. It also installs the handler through which hyperlink
 * labels open a new about box over the active window.
 */
#include "FrmAbout.h"

#include "Artwork.h"
#include "controls/FlatButton.h"
#include "controls/HyperLabel.h"
#include "controls/Line3D.h"
#include "shell/AppVersion.h"

#include "BuildInfo.h"
#include "Contacts.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QString FrmAbout::versionLabel(int major, int minor, int revision)
{
    return QStringLiteral("版本：") + AppVersion::legacyText(major, minor, revision);
}

void FrmAbout::installAboutHandler()
{
    // Each call builds a fresh modal box parented to whichever window is active; the box is
    // destroyed when exec returns.
    HyperLabel::setAboutHandler([] {
        FrmAbout about(QApplication::activeWindow());
        about.exec();
    });
}

FrmAbout::FrmAbout(QWidget* parent) : InfoDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    setWindowIcon(Artwork::windowIcon());
    // Sizes are given in twips and converted to pixels by Twips::px.
    setFixedSize(Twips::px(5250), Twips::px(3195));
    setFont(QFont(QStringLiteral("宋体"), 9));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 10);

    auto* top = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    // The logo is rendered at 61×46 into a label of fixed size 64×48.
    icon->setPixmap(Artwork::picture(QStringLiteral("logo"), QSize(61, 46)));
    icon->setFixedSize(64, 48);
    top->addWidget(icon, 0, Qt::AlignTop);

    auto* names = new QVBoxLayout();
    auto* title = new QLabel(Artwork::productTitle(), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(QFont(QStringLiteral("黑体"), 14, QFont::Bold));
    names->addWidget(title);
    Label3 = new QLabel(versionLabel(BuildInfo::VersionMajor, BuildInfo::VersionMinor, BuildInfo::VersionPatch),
                        this);
    Label3->setObjectName(QStringLiteral("Label3"));
    names->addWidget(Label3);
    // Stretch 1 gives the title column the width left beside the logo.
    top->addLayout(names, 1);
    outer->addLayout(top);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    const Contacts& contacts = Contacts::current();
    const QString& mail = contacts.mail;
    const QString& web = contacts.web;
    const QString& messenger = contacts.messenger;
    // Each row pairs a caption with the contact text and the link target; mail and messenger
    // targets get a mailto: prefix, and the web address is used as it is.
    struct Row {
        const char* caption;
        const char* name;
        QString text;
        QString target;
    } rows[] = {{"E-mail：", "HyperLabel1", mail, QStringLiteral("mailto:") + mail},
                {"网站：", "HyperLabel2", web, web},
                {"MSN：", "HyperLabel4", messenger, QStringLiteral("mailto:") + messenger}};
    // r counts only the rows shown, so a skipped contact leaves no gap in the grid.
    int r = 0;
    for (const Row& row : rows) {
        // A contact the build does not set has no line.
        if (row.text.trimmed().isEmpty())
            continue;
        grid->addWidget(new QLabel(QString::fromUtf8(row.caption), this), r, 0, Qt::AlignRight);
        auto* link = new HyperLabel(this);
        link->setObjectName(QString::fromLatin1(row.name));
        link->setCaption(row.text);
        link->setUrl(row.target);
        link->setHover(true);
        grid->addWidget(link, r, 1, Qt::AlignLeft);
        ++r;
    }
    // Only column 1 stretches, so the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    // The stretch pushes the line and the button to the bottom of the fixed-size box.
    outer->addStretch();

    auto* line = new Line3D(this);
    line->setObjectName(QStringLiteral("Line3D1"));
    line->setFixedHeight(2);
    outer->addWidget(line);

    auto* ok = new FlatButton(this);
    ok->setObjectName(QStringLiteral("ctBtnOK"));
    ok->setCaption(QStringLiteral("确定"));
    ok->setEnabled(true);
    ok->setFixedSize(Twips::px(1215), Twips::px(375));
    ok->setDefault(true);
    // The OK button's Click accepts the dialog, which ends exec in the handler above.
    connect(ok, &FlatButton::Click, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok);
    outer->addLayout(buttons);
}
