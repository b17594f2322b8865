/*
 * Tests the `FrmPreview` dialog with an injected renderer standing in for the envelope drawing.
 * The checks cover the title and button captions, paging through a job, refusing an empty job,
 * zooming, the scroll bars across resizes and minimising, the fitted view following a page change,
 * printing and logging the whole job, and the settings button's modal printer dialog. The `pages`
 * vector records every page the dialog asks the renderer for, so tests can check when it renders
 * and when it does not.
 */
#include <gtest/gtest.h>

#include "FakePrinter.h"
#include "TempProgramFolder.h"

#include "printing/FrmPreview.h"
#include "printing/FrmPrintDLG.h"
#include "printing/PreviewLayout.h"

#include "controls/FlatButton.h"
#include "shell/Database.h"
#include "shell/ModMain.h"
#include "shell/SenderStore.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

#include <vector>

namespace {

class PreviewWindow : public ::testing::Test {
protected:
    // Unlike the envelope tests, no orientation is set. Each row's company and address still carry
    // the row index.
    void job(int kind, int rows)
    {
        ModMain& m = ModMain::get();
        m.CurrentKind = kind;
        PrintRows r;
        for (int i = 0; i < rows; ++i)
            r.append({QStringLiteral("公司%1").arg(i), "张三", "", "", "100020", QStringLiteral("地址%1").arg(i), ""});
        m.FillPrintJob(r);
    }
    // Stands in for the renderer: records the pages asked for, answers as the real one.
    FrmPreview::Renderer fake()
    {
        // Each call appends the requested page, fills `info` from the job's print count, marks it
        // drawn, and returns a white image at the kind's pixel size.
        return [this](int page, QWidget*, PageInfo* info) {
            pages.push_back(page);
            *info = PreviewEnvelope::pageInfo(page, ModMain::get().PrintCount);
            info->drawn = true;
            QImage img(PreviewEnvelope::canvasPixels(ModMain::get().CurrentKind), QImage::Format_RGB32);
            img.fill(Qt::white);
            return img;
        };
    }
    // Buttons are indexed 0 to 5 in the order of the captions below: print, previous, next, zoom,
    // exit, settings.
    bool prev(FrmPreview& w) { return w.CmdPreview(1)->isEnabled(); }
    bool next(FrmPreview& w) { return w.CmdPreview(2)->isEnabled(); }

    TempProgramFolder folder;
    FakePrinterScope printer;
    std::vector<int> pages;
};

TEST_F(PreviewWindow, CaptionButtonsAndFirstPage)
{
    job(1, 1);
    FrmPreview w(nullptr, fake());
    // The window title for kind 1 ends in two spaces. Building the dialog renders page 1 exactly
    // once.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("C4号标准信封打印预览  "));
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_EQ(w.LabelPages->text(), QStringLiteral("第1页,共1页"));
    EXPECT_FALSE(prev(w));
    EXPECT_FALSE(next(w));
    const char* captions[] = {"打印", "上一页", "下一页", "缩放", "退出", "设置"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(w.CmdPreview(i));
        EXPECT_EQ(w.CmdPreview(i)->caption(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(w.CmdPreview(i)->objectName(), QStringLiteral("CmdPreview"));
    }
    // The normal picture is C4's canvas in pixels, while `CanvasWidth` reports it in twips.
    EXPECT_EQ(w.PicNormal->size(), QSize(1225, 866));
    EXPECT_EQ(w.CanvasWidth(), 18370);
}

TEST_F(PreviewWindow, PagingThroughThreePages)
{
    job(2, 3);
    FrmPreview w(nullptr, fake());
    const struct {
        int button;
        int page;
        bool prev, next;
    } steps[] = {
        {1, 1, false, true},  // previous on the first page stays there
        {2, 2, true, true},  {2, 3, true, false}, {2, 3, true, false}, // next on the last stays
        {1, 2, true, true},  {1, 1, false, true},
    };
    EXPECT_FALSE(prev(w));
    EXPECT_TRUE(next(w));
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "button " << s.button << " to page " << s.page);
        w.CmdPreview_Click(s.button);
        EXPECT_EQ(w.PreviewPage(), s.page);
        EXPECT_EQ(pages.back(), s.page);
        EXPECT_EQ(w.LabelPages->text(), QStringLiteral("第%1页,共3页").arg(s.page));
        EXPECT_EQ(prev(w), s.prev);
        EXPECT_EQ(next(w), s.next);
    }
}

TEST_F(PreviewWindow, AnEmptyJobIsRefused)
{
    // With no rows and a print count of 0, the constructor renders nothing, and `exec` returns
    // Rejected after one message. Next and print clicks afterwards neither render nor start the
    // printer.
    job(2, 0);
    ModMain::get().PrintCount = 0;
    FrmPreview w(nullptr, fake());
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_EQ(folder.dialogs().messageCount(), 1);
    w.CmdPreview_Click(2);
    w.CmdPreview_Click(0);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(printer.backend->begins, 0);
}

TEST_F(PreviewWindow, ZoomAndScrollBars)
{
    job(1, 1);
    FrmPreview w(nullptr, fake());
    // At 1000 × 600 px, the scroll area is 992 × 527 px, and 992 × 15 = 14880 twips matches the
    // viewport in the layout test. The canvas starts at 8 px, which is 120 twips.
    w.resize(1000, 600); // viewport 14880 x 7900 twips, narrower and lower than C4
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.PicScroll->geometry(), QRect(4, 40, 992, 527));
    EXPECT_TRUE(w.HScroll->isVisibleTo(&w));
    EXPECT_TRUE(w.VScroll->isVisibleTo(&w));
    EXPECT_EQ(w.PicNormal->pos(), QPoint(8, 8));

    // Scrolled to the end, the canvas's right edge is 580 twips inside the viewport.
    w.HScroll->setValue(w.HScroll->maximum());
    // At the bar's end, the canvas's right edge sits 580 twips (about 38.7 px) inside the scroll
    // area, allowing 1 px for rounding.
    EXPECT_EQ(w.HScroll->maximum(), PreviewLayout::scrollMaximum(18370, 992 * 15));
    EXPECT_NEAR(w.PicScroll->width() - (w.PicNormal->x() + w.PicNormal->width()), 580 / 15.0, 1.0);

    // The zoom button toggles between the fitted picture and the normal one. The fitted picture
    // keeps C4's aspect, needs no horizontal bar, and also starts at 8 × 8.
    w.CmdPreview_Click(3);
    EXPECT_TRUE(w.isZoomed());
    EXPECT_TRUE(w.PicShow->isVisibleTo(&w));
    EXPECT_FALSE(w.PicNormal->isVisibleTo(&w));
    EXPECT_EQ(w.PicShow->pos(), QPoint(8, 8));
    const double aspect = 18370.0 / 12984.0;
    EXPECT_NEAR(double(w.PicShow->width()) / w.PicShow->height(), aspect, 0.01);
    EXPECT_FALSE(w.HScroll->isVisibleTo(&w));

    w.CmdPreview_Click(3);
    EXPECT_FALSE(w.isZoomed());
    EXPECT_TRUE(w.PicNormal->isVisibleTo(&w));
    EXPECT_EQ(w.PicNormal->pos(), QPoint(8, 8));
    EXPECT_TRUE(w.HScroll->isVisibleTo(&w));

    // Minimised: nothing moves.
    const QRect before = w.PicScroll->geometry();
    // Minimising must leave the scroll area's geometry untouched.
    w.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.PicScroll->geometry(), before);
}

// A bar that the layout hides leaves the canvas unscrolled, where the user can see all of it.
TEST_F(PreviewWindow, GrowingTheWindowPastTheCanvasUndoesTheScroll)
{
    job(1, 1);
    FrmPreview w(nullptr, fake());
    w.resize(1000, 700);
    w.show();
    QCoreApplication::processEvents();
    w.HScroll->setValue(w.HScroll->maximum());
    w.VScroll->setValue(w.VScroll->maximum());
    ASSERT_LT(w.PicNormal->x(), 0);
    ASSERT_LT(w.PicNormal->y(), 0);

    // The viewport is now wider and higher than the C4 canvas, by less than 700 twips.
    w.resize(1250, 960);
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.HScroll->isVisibleTo(&w));
    ASSERT_FALSE(w.VScroll->isVisibleTo(&w));
    EXPECT_EQ(w.PicNormal->pos(), QPoint(8, 8));
}

// The fitted view follows a page change.
TEST_F(PreviewWindow, FittedViewShowsTheNewPage)
{
    job(2, 2);
    const QColor colours[] = {Qt::white, QColor(200, 0, 0), QColor(0, 0, 200)};
    // Each page is filled with its own colour, indexed by page number, so the centre pixel of the
    // fitted view shows which page it is displaying.
    FrmPreview w(nullptr, [&](int page, QWidget*, PageInfo* info) {
        *info = PreviewEnvelope::pageInfo(page, 2);
        QImage img(PreviewEnvelope::canvasPixels(2), QImage::Format_RGB32);
        img.fill(colours[page]);
        return img;
    });
    w.resize(600, 400);
    w.show();
    QCoreApplication::processEvents();
    w.CmdPreview_Click(3);
    ASSERT_TRUE(w.isZoomed());
    const QPoint mid(w.PicShow->width() / 2, w.PicShow->height() / 2);
    EXPECT_EQ(w.PicShow->grab().toImage().pixelColor(mid), colours[1]);
    w.CmdPreview_Click(2);
    EXPECT_EQ(w.PicShow->grab().toImage().pixelColor(mid), colours[2]);
}

TEST_F(PreviewWindow, PrintLogsOnlyWhatPrinted)
{
    ModMain& m = ModMain::get();
    m.DbConn = Database::create(folder.file(QStringLiteral("post.mdb")));
    folder.write(QStringLiteral("option.ini"), "[font]\r\ntxtpricespace=7\r\n");
    job(2, 3);
    FrmPreview w(nullptr, fake());
    // Counts the rows logged in the `prnted` table.
    auto history = [&] { return m.DbConn->scalar(QStringLiteral("select count(*) from prnted")).toInt(); };

    // Printing from the preview sends all three pages in one print run and logs three rows. When
    // the printer fails to begin, nothing more is logged.
    w.CmdPreview_Click(0);
    EXPECT_EQ(printer.backend->begins, 1);
    EXPECT_EQ(printer.backend->pages(), 3); // the whole job, not the page shown
    EXPECT_EQ(history(), 3);

    printer.backend->failBegin = true;
    w.CmdPreview_Click(0);
    EXPECT_EQ(history(), 3);
}

TEST_F(PreviewWindow, SettingsOpensThePrinterDialog)
{
    job(2, 1);
    FrmPreview w(nullptr, fake());
    bool seen = false;
    // The timer fires inside the modal loop started by the settings click. It finds the visible
    // `FrmPrintDLG`, notes whether it is modal and rejects it, so the click returns. The page
    // count staying at 1 shows that rejecting the dialog does not re-render.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<FrmPrintDLG*>(top); dlg && dlg->isVisible()) {
                seen = dlg->isModal();
                dlg->reject();
            }
    });
    w.CmdPreview_Click(5);
    EXPECT_TRUE(seen);
    EXPECT_EQ(pages.size(), 1u); // not redrawn after
}

} // namespace
