// controlpad: a developer's workbench that shows one control live beside its property pages
// and loads and saves the control's saved property set as a file.
//
//   controlpad [flatbutton|imagelist|toolbar|download] [page number] [saved set file]

#include "controls/ButtonProperty.h"
#include "controls/FlatButton.h"
#include "controls/PropertyPageHost.h"
#include "controls/orbxImageList.h"
#include "controls/ppgControl.h"
#include "controls/ppgImages.h"
#include "platform/Dialogs.h"
#include "platform/FontSubstitution.h"
#include "platform/SafeFile.h"
#include "platform/SavedPicture.h"
#include "platform/UiLocale.h"
#include "toolbar/ovkToolbar.h"
#include "toolbar/ppgTBButtons.h"
#include "toolbar/ppgTBGeneral.h"
#include "updater/DL_PropertyPage.h"
#include "updater/DL_proxy.h"
#include "updater/DownLoad.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Pairs of a description and its patterns, separated by '|', shared by the load and save dialogs;
// the first pair offers both suffixes at once.
const QString kSetFilter = QStringLiteral("属性集 (*.bag;*.props)|*.bag;*.props|文本属性集 (*.bag)|*.bag|"
                                          "属性集 (*.props)|*.props|所有文件 (*.*)|*.*");

// The order matches the combo-box items, because choose() sets the combo index from a Kind and the
// combo's activated signal casts its index straight back to a Kind.
enum Kind { FlatButtonKind, ImageListKind, ToolbarKind, DownloadKind };

// The image list has no face of its own: its images with their positions and keys.
class ImageListView : public QWidget {
public:
    // Repaints on every saved property change of the list, and also polls every 250 ms by
    // comparing shownState() with what the last paint drew. Images added without a property change
    // therefore still appear within a quarter second.
    ImageListView(orbxImageList* list, QWidget* parent) : QWidget(parent), m_list(list)
    {
        setMinimumSize(260, 120);
        // qOverload<> picks the parameterless update(), since QWidget::update is overloaded.
        connect(list, &orbxImageList::PropertyChanged, this, qOverload<>(&QWidget::update));
        // Images added from a picture (the frames of an animated cursor, a PNG) are no saved
        // property change of the list: the view looks for them itself.
        auto* watch = new QTimer(this);
        connect(watch, &QTimer::timeout, this, [this] {
            if (shownState() != m_shown)
                update();
        });
        watch->start(250);
    }

protected:
    // What the view shows: the count, the size and the keys.
    QString shownState() const
    {
        QStringList keys;
        for (int i = 1; i <= m_list->ImageCount(); ++i)
            keys << m_list->ItemKey(i);
        return QStringLiteral("%1 %2 %3|").arg(m_list->ImageCount()).arg(m_list->IconSizeX()).arg(m_list->IconSizeY())
               + keys.join(QLatin1Char('|'));
    }

    void paintEvent(QPaintEvent*) override
    {
        // This is recorded before drawing, so the timer sees the state this paint shows and stops
        // asking for repaints until something changes.
        m_shown = shownState();
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        const int w = m_list->IconSizeX();
        const int h = m_list->IconSizeY();
        // A cell is at least 72 pixels wide (64 plus 8). With 16 × 16 icons in a 300-pixel view,
        // cellW is 72 and perRow is 4. qMax keeps one cell per row when the view is narrower than
        // a cell.
        const int cellW = qMax(w, 64) + 8;
        const int cellH = h + fontMetrics().height() * 2 + 12;
        const int perRow = qMax(1, width() / cellW);
        p.setPen(palette().text().color());
        // The size and count line is anchored to the bottom edge, apart from the grid.
        p.drawText(rect().adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("%1 × %2，%3 个图像").arg(w).arg(h).arg(m_list->ImageCount()));
        for (int i = 0; i < m_list->ImageCount(); ++i) {
            const int x = (i % perRow) * cellW + 4;
            const int y = (i / perRow) * cellH + 4;
            // DrawImage takes a 1-based index. The image is centred across its cell, and the index
            // and key go on two lines below it.
            m_list->DrawImage(i + 1, p, x + (cellW - w) / 2, y);
            const QRect text(x, y + h + 4, cellW, fontMetrics().height() * 2);
            p.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                       QStringLiteral("%1\n%2").arg(i + 1).arg(m_list->ItemKey(i + 1)));
        }
    }

private:
    orbxImageList* m_list;
    QString m_shown;
};

// The download control has no face at run time: its design-time box and its properties.
class DownLoadView : public QWidget {
public:
    // Paints a fixed design-time icon and a name-value table read from the control at each paint.
    // Edits show only when update() is called, which the host's applied signal triggers.
    DownLoadView(DownLoad* control, QWidget* parent) : QWidget(parent), m_control(control)
    {
        setMinimumSize(260, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        // The control's own size: 480 x 480 twips.
        const QRect box(12, 12, 32, 32);
        p.fillRect(box, palette().button());
        p.setPen(palette().text().color());
        p.drawRect(box.adjusted(0, 0, -1, -1));
        const QPoint c = box.center();
        // A downward arrow onto a base line, placed from the box's centre and edges.
        p.drawLine(c.x(), box.top() + 6, c.x(), box.bottom() - 8);
        p.drawLine(c.x() - 6, box.bottom() - 14, c.x(), box.bottom() - 8);
        p.drawLine(c.x() + 6, box.bottom() - 14, c.x(), box.bottom() - 8);
        p.drawLine(box.left() + 7, box.bottom() - 5, box.right() - 7, box.bottom() - 5);
        p.drawText(QPoint(box.right() + 10, box.center().y() + fontMetrics().ascent() / 2),
                   QStringLiteral("DownLoad1"));

        const DownLoad& d = *m_control;
        auto yesNo = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
        // The password is masked, so the view shows only whether one is set: six asterisks or an
        // empty value.
        const QList<std::pair<QString, QString>> rows = {
            {QStringLiteral("URL"), d.URL()},
            {QStringLiteral("SaveLocation"), d.SaveLocation()},
            {QStringLiteral("CHUNK"), QString::number(d.CHUNK())},
            {QStringLiteral("KeepType"), yesNo(d.KeepType())},
            {QStringLiteral("OnlineCheck"), yesNo(d.OnlineCheck())},
            {QStringLiteral("PromptOverwrite"), yesNo(d.PromptOverwrite())},
            {QStringLiteral("ROLLBACK"), QString::number(d.ROLLBACK())},
            {QStringLiteral("CProxy"), yesNo(d.CProxy())},
            {QStringLiteral("CProxyUrl"), d.CProxyUrl()},
            {QStringLiteral("CProxyPort"), d.CProxyPort()},
            {QStringLiteral("CUserName"), d.CUserName()},
            {QStringLiteral("CPassWord"), d.CPassWord().isEmpty() ? QString() : QStringLiteral("******")},
        };
        // Values start at one shared column, 16 pixels past the widest name.
        int nameWidth = 0;
        for (const auto& row : rows)
            nameWidth = qMax(nameWidth, fontMetrics().horizontalAdvance(row.first));
        const int line = fontMetrics().height() + 2;
        int y = box.bottom() + 16 + fontMetrics().ascent();
        for (const auto& row : rows) {
            p.drawText(QPoint(12, y), row.first);
            // Long values are elided in the middle to fit the remaining width, but never narrower
            // than 40 pixels.
            p.drawText(QPoint(12 + nameWidth + 16, y),
                       fontMetrics().elidedText(row.second, Qt::ElideMiddle, qMax(40, width() - nameWidth - 40)));
            y += line;
        }
    }

private:
    DownLoad* m_control;
};

// Keeps one live control on the left stage and a PropertyPageHost on the right. choose() rebuilds
// both, loadFile() feeds a saved bag into choose(), and saveSet() writes the current control back
// out.
class ControlPad : public QWidget {
public:
    ControlPad()
    {
        setWindowTitle(QStringLiteral("控件工作台"));
        m_choice = new QComboBox(this);
        m_choice->addItems({QStringLiteral("FlatButton 平面按钮"), QStringLiteral("orbxImageList 图像列表"),
                            QStringLiteral("ovkToolbar 工具栏"), QStringLiteral("DownLoad 下载控件")});
        auto* load = new QPushButton(QStringLiteral("载入属性集..."), this);
        auto* save = new QPushButton(QStringLiteral("保存属性集..."), this);
        m_fileLabel = new QLabel(this);
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(QStringLiteral("控件："), this));
        bar->addWidget(m_choice);
        bar->addWidget(load);
        bar->addWidget(save);
        bar->addWidget(m_fileLabel, 1);

        // The stage sits at splitter index 0 and the host at index 1. rebuildHost() relies on that
        // index and on the host's parent being this splitter.
        auto* split = new QSplitter(this);
        m_stage = new QFrame(split);
        m_stage->setFrameShape(QFrame::StyledPanel);
        m_stage->setBackgroundRole(QPalette::Dark);
        m_stage->setAutoFillBackground(true);
        m_stageLayout = new QVBoxLayout(m_stage);
        m_host = new PropertyPageHost(split);
        // This makes the host sit inside the splitter instead of opening as a window of its own.
        m_host->setWindowFlags(Qt::Widget);
        split->addWidget(m_stage);
        split->addWidget(m_host);
        split->setStretchFactor(0, 1);
        split->setSizes({700, 480});

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(split, 1);

        // Picking from the combo always starts a fresh control with default properties.
        connect(m_choice, &QComboBox::activated, this, [this](int kind) { choose(Kind(kind), PropertyBag(), false); });
        connect(load, &QPushButton::clicked, this, &ControlPad::loadSet);
        connect(save, &QPushButton::clicked, this, &ControlPad::saveSet);
        // This connection lives only as long as the first host, which clearStage() replaces even
        // on the first choose(); rebuildHost() makes the same connection for each new host. Only
        // the image list and download kinds set m_view, so for the others it is null.
        connect(m_host, &PropertyPageHost::applied, this, [this] {
            if (m_view)
                m_view->update();
        });
        resize(1200, 660);
    }

    // Shows a new control of the kind, from the saved set when `fromSet`.
    void choose(Kind kind, const PropertyBag& bag, bool fromSet)
    {
        // m_kind lets loadFile() reload into the same kind. Setting the combo index keeps it in
        // step when the call comes from main or loadFile().
        m_kind = kind;
        m_choice->setCurrentIndex(kind);
        clearStage();
        QList<QObject*> selected;
        QList<PropertyPage*> pages;
        switch (kind) {
        case FlatButtonKind: {
            auto* button = new FlatButton(m_stage, Ambient{QStringLiteral("FlatButton1"), true});
            if (fromSet)
                button->readProperties(bag);
            button->setFixedSize(140, 48);
            m_stageLayout->addWidget(button, 0, Qt::AlignCenter);
            m_control = button;
            pages << new ButtonProperty;
            break;
        }
        case ImageListKind: {
            auto* list = new orbxImageList(m_stage);
            if (fromSet)
                list->ReadProperties(bag);
            else
                list->InitProperties();
            m_view = new ImageListView(list, m_stage);
            m_stageLayout->addWidget(m_view, 1);
            m_control = list;
            pages << new ppgControl << new ppgImages;
            break;
        }
        case ToolbarKind: {
            // Not docked and outside the layout, so that it may size itself.
            auto* toolbar = new ovkToolbar(m_stage);
            toolbar->move(10, 10);
            toolbar->resize(540, 30);
            if (fromSet)
                toolbar->ReadProperties(bag);
            else
                toolbar->InitProperties();
            // A child added outside a layout to an already visible parent stays hidden until it is
            // shown.
            toolbar->show();
            m_control = toolbar;
            pages << new ppgTBGeneral << new ppgTBButtons;
            break;
        }
        case DownloadKind: {
            auto* download = new DownLoad(m_stage);
            if (fromSet)
                download->ReadProperties(bag);
            m_view = new DownLoadView(download, m_stage);
            m_stageLayout->addWidget(m_view, 1);
            m_control = download;
            pages << new DL_PropertyPage << new DL_proxy;
            break;
        }
        }
        // Each branch sets m_control, so the host gets exactly one selected control.
        selected << m_control;
        for (PropertyPage* page : pages)
            m_host->addPage(page);
        m_host->setSelectedControls(selected);
    }

    void showPage(int index) { m_host->tabs()->setCurrentIndex(index); }

    // Tries the binary form first and, if that fails on a file that did open, the text form with
    // the file's folder passed along. On failure it reports the error, keeps the current control
    // and returns false.
    bool loadFile(const QString& path)
    {
        QFile file(path);
        bool ok = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = ok ? file.readAll() : QByteArray();
        PropertyBag bag = ok ? PropertyBag::load(bytes, &ok) : PropertyBag();
        // file.isOpen() separates an unreadable file from one that failed to parse: a file that
        // never opened skips the text attempt.
        if (!ok && file.isOpen())
            bag = PropertyBag::loadText(bytes, QFileInfo(path).absolutePath(), &ok);
        if (!ok) {
            Dialogs::instance().message(this, QStringLiteral("无法读取属性集文件“%1”。").arg(path),
                                        MsgBox::Exclamation);
            return false;
        }
        // The set is read by the control of the current kind, whatever kind it was saved from.
        choose(m_kind, bag, true);
        m_fileLabel->setText(QFileInfo(path).fileName());
        return true;
    }

private:
    // Removes each page from the tabs and schedules its deletion, then swaps in a fresh host.
    // After that it deletes the control, the view and whatever the stage layout still holds.
    void clearStage()
    {
        for (PropertyPage* page : m_host->pages()) {
            m_host->tabs()->removeTab(m_host->tabs()->indexOf(page));
            page->deleteLater();
        }
        m_host = rebuildHost();
        delete m_control;
        m_control = nullptr;
        delete m_view;
        m_view = nullptr;
        // A deleted widget drops its own layout item, so this loop meets only the items that
        // remain.
        while (QLayoutItem* item = m_stageLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }

    // Replaces the host at splitter index 1 and deletes the old one later rather than at once. It
    // remakes the applied connection, which belonged to the old host. replaceWidget makes the
    // splitter the new host's parent, which the cast needs on the next call.
    PropertyPageHost* rebuildHost()
    {
        auto* split = static_cast<QSplitter*>(m_host->parentWidget());
        auto* host = new PropertyPageHost;
        host->setWindowFlags(Qt::Widget);
        split->replaceWidget(1, host);
        m_host->deleteLater();
        connect(host, &PropertyPageHost::applied, this, [this] {
            if (m_view)
                m_view->update();
        });
        return host;
    }

    // Only the first picked file is used; an empty pick leaves everything unchanged.
    void loadSet()
    {
        FileRequest request;
        request.mustExist = true;
        request.title = QStringLiteral("载入属性集");
        request.filter = kSetFilter;
        const QStringList files = Dialogs::instance().pickFiles(this, request);
        if (!files.isEmpty())
            loadFile(files.first());
    }

    // Does nothing without a control. The writer is chosen by testing the control's type in turn.
    // The suffix picks the format: "set.BAG" gives the text form, while "set.props" or any other
    // suffix gives the binary form.
    void saveSet()
    {
        if (!m_control)
            return;
        FileRequest request;
        request.mode = FileRequest::Save;
        request.confirmOverwrite = true;
        request.title = QStringLiteral("保存属性集");
        request.filter = kSetFilter;
        request.defaultSuffix = QStringLiteral("bag");
        const QStringList files = Dialogs::instance().pickFiles(this, request);
        if (files.isEmpty())
            return;
        const QString path = files.first();
        PropertyBag bag;
        if (auto* button = qobject_cast<FlatButton*>(m_control))
            button->writeProperties(bag);
        else if (auto* list = qobject_cast<orbxImageList*>(m_control))
            list->WriteProperties(bag);
        else if (auto* toolbar = qobject_cast<ovkToolbar*>(m_control))
            toolbar->WriteProperties(bag);
        else if (auto* download = qobject_cast<DownLoad*>(m_control))
            download->WriteProperties(bag);
        // The text form (.bag, as the main window's toolbar is shipped) holds pictures as
        // image files.
        const bool asText = QFileInfo(path).suffix().compare(QLatin1String("bag"), Qt::CaseInsensitive) == 0;
        if (asText)
            SavedPicture::mapsToImageBytes(bag);
        // On a failed write the label keeps the previous file name.
        if (!SafeFile::writeAll(path, asText ? bag.saveText() : bag.save())) {
            Dialogs::instance().message(this, QStringLiteral("无法保存属性集文件“%1”。").arg(path), MsgBox::Critical);
            return;
        }
        m_fileLabel->setText(QFileInfo(path).fileName());
    }

    QComboBox* m_choice;
    QLabel* m_fileLabel;
    QFrame* m_stage;
    QVBoxLayout* m_stageLayout;
    PropertyPageHost* m_host;
    // The one control on the stage, deleted by clearStage(); it is null only before the first
    // choose().
    QObject* m_control = nullptr;
    QWidget* m_view = nullptr;
    // The current kind, which loadFile() reuses when it rebuilds the control.
    Kind m_kind = FlatButtonKind;
};

}

// The first argument names the kind, case-insensitively, and an unknown name means the flat
// button. The third is a set file loaded into that kind. The second picks the page and is applied
// last, because loadFile() rebuilds the pages.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("controlpad"));
    Dialogs::setDefaultTitle(QStringLiteral("控件工作台"));
    FontSubstitution::install();
    UiLocale::install();

    const QStringList args = QApplication::arguments().mid(1);
    Kind kind = FlatButtonKind;
    if (!args.isEmpty()) {
        const QString name = args.first().toLower();
        kind = name == QLatin1String("imagelist") ? ImageListKind
            : name == QLatin1String("toolbar")    ? ToolbarKind
            : name == QLatin1String("download")   ? DownloadKind
                                                  : FlatButtonKind;
    }
    ControlPad pad;
    pad.choose(kind, PropertyBag(), false);
    if (args.size() > 2)
        pad.loadFile(args.at(2));
    // A page argument that is not a number becomes 0, the first page.
    if (args.size() > 1)
        pad.showPage(args.at(1).toInt());
    pad.show();
    return app.exec();
}
