/*
 * Exercises cIconMenu attached to a window that owns one QMenu. It checks how item text splits
 * into caption, shortcut and accelerator, the colour defaults, the caption-keyed icon table, the
 * measured item sizes, accelerator keys, how long item records live, and attaching and detaching.
 * Appearance tests pop the menu up, grab it and compare single pixels, or golden images, against a
 * fixed palette. TestPalette has to exist before the menu paints, which IconMenuLook arranges by
 * holding it as a member. The last tests call the static IconMenuStyle helpers for gradients,
 * tiling and colour blending directly.
 */
#include "controls/MSubclass.h"
#include "controls/cIconMenu.h"
#include "controls/IconMenuStyle.h"
#include "controls/orbxImageList.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "Golden.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

// Pure colours for the system colours the drawing uses, so pixels can be compared exactly.
struct TestPalette {
    // The application palette is copied at construction so the destructor can restore it for the
    // tests that follow.
    QPalette saved = QGuiApplication::palette();
    TestPalette()
    {
        QPalette p = saved;
        p.setColor(QPalette::Window, QColor(255, 255, 255));       // menu background
        p.setColor(QPalette::WindowText, QColor(0, 0, 0));         // menu text
        p.setColor(QPalette::Highlight, QColor(0, 0, 160));
        p.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
        p.setColor(QPalette::Light, QColor(0, 255, 0));            // 3-D highlight
        p.setColor(QPalette::Dark, QColor(255, 0, 255));           // button shadow
        p.setColor(QPalette::Button, QColor(200, 200, 200));
        // Setting the palette for the whole application makes the menu's drawing colours exactly
        // these values, which the kWhite and related constants below repeat.
        QApplication::setPalette(p);
    }
    ~TestPalette() { QApplication::setPalette(saved); }
};

// Each constant equals one palette entry set in TestPalette, so grabbed pixels can be compared
// with == instead of a tolerance.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kHighlight = qRgb(0, 0, 160);
const QRgb kHighlightText = qRgb(255, 255, 0);
const QRgb kLight = qRgb(0, 255, 0);
const QRgb kShadow = qRgb(255, 0, 255);

// Builds a 16 x 16 icon that is transparent except for an opaque 12 x 12 square from 2 to 13, so
// the icon's two-pixel border shows whatever is drawn behind it.
QImage icon(QRgb colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            image.setPixel(x, y, colour);
    return image;
}

// kRed and kBlack become icons 0 and 1 in SetUp. kBlack is also the palette's WindowText, so a
// black pixel may come from either.
const QRgb kRed = qRgb(220, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// A window with one menu: an item with an icon and a shortcut, a disabled item with an
// icon, a separator, a checked item, a radio item, an item without "&" and a submenu.
struct IconMenuFixture : ::testing::Test {
    QWidget window;
    QMenu* menu = nullptr;
    QMenu* sub = nullptr;
    orbxImageList images;
    cIconMenu icons;
    QAction* open = nullptr;
    QAction* print = nullptr;
    QAction* checked = nullptr;
    QAction* radio = nullptr;
    QAction* exit = nullptr;
    QAction* plain = nullptr;

    void SetUp() override
    {
        window.resize(300, 200);
        menu = new QMenu(&window);
        // The tab splits caption from shortcut. The icon table is keyed on the caption alone,
        // which is why SetUp registers "打&开" without "\tCtrl+O".
        open = menu->addAction(QStringLiteral("打&开\tCtrl+O"));
        print = menu->addAction(QStringLiteral("&Print"));
        print->setEnabled(false);
        menu->addSeparator();
        checked = menu->addAction(QStringLiteral("Chec&ked"));
        checked->setCheckable(true);
        checked->setChecked(true);
        radio = menu->addAction(QStringLiteral("&Radio"));
        radio->setCheckable(true);
        radio->setChecked(true);
        // Grouping makes the radio action exclusive, so it is painted as a bullet rather than a
        // tick.
        auto* group = new QActionGroup(menu);
        group->addAction(radio);
        exit = menu->addAction(QStringLiteral("E&xit"));
        // "Ne&xt" shares the X accelerator with "E&xit", for the test that only the first match
        // runs.
        plain = menu->addAction(QStringLiteral("Ne&xt"));
        sub = menu->addMenu(QStringLiteral("&More"));
        sub->addAction(QStringLiteral("&Inner"));

        // ASSERT in SetUp ends the test before the body runs if the image list cannot be built or
        // filled.
        ASSERT_TRUE(images.Create());
        ASSERT_TRUE(images.AddFromHandle(icon(kRed), orbxImageList::Icon));
        ASSERT_TRUE(images.AddFromHandle(icon(kBlack), orbxImageList::Icon));
        // The menus already exist when Attach runs, and the image list and caption indices are set
        // afterwards on the attached instance.
        icons.Attach(&window);
        icons.setImageList(&images);
        icons.setIconIndex(QStringLiteral("打&开"), 0);
        icons.setIconIndex(QStringLiteral("&Print"), 1);
    }
    // Hiding the menu ends its loop, which also clears the item records, as
    // RecordsLiveForOneMenuLoop shows.
    void TearDown() override { menu->hide(); }

    // Pops the menu up at (10, 10), waits until it is exposed and optionally makes one action
    // active so it paints highlighted. The grab is converted to RGB32 so pixel() returns opaque
    // values that match qRgb constants.
    QImage shown(QAction* active = nullptr)
    {
        menu->popup(QPoint(10, 10));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        if (active)
            menu->setActiveAction(active);
        return menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

}


// Pixels of one item, in item coordinates.
struct ItemPixels {
    QImage image;
    QRect rect;
    // Translates item coordinates into grab coordinates by adding the item rectangle's top-left
    // corner.
    QRgb at(int x, int y) const { return image.pixel(rect.left() + x, rect.top() + y); }
    // Collects every item-relative pixel of one colour. fromX skips the columns to its left, such
    // as the icon box.
    QSet<std::pair<int, int>> where(QRgb colour, int fromX = 0) const
    {
        QSet<std::pair<int, int>> out;
        for (int y = 0; y < rect.height(); ++y)
            for (int x = fromX; x < rect.width(); ++x)
                if (at(x, y) == colour)
                    out.insert({x, y});
        return out;
    }
};

// Base-class members are built first and palette next, both before SetUp creates the menu. So the
// menu is painted with the test palette, and the palette is restored before the base's window is
// destroyed.
struct IconMenuLook : IconMenuFixture {
    TestPalette palette;
    void SetUp() override
    {
        IconMenuFixture::SetUp();
        QFont font = icons.Font();
        // Without anti-aliasing, glyph pixels come out exactly in the text colour, so
        // where(kHighlightText) finds all of them rather than a blend.
        font.setStyleStrategy(QFont::NoAntialias);
        icons.setFont(font);
    }
    // actionGeometry is in menu coordinates, which are also the coordinates of the grab.
    ItemPixels item(const QImage& image, QAction* action) { return {image, menu->actionGeometry(action)}; }
};

TEST(IconMenu, ItemTextGivesCaptionShortcutAndAccelerator)
{
    // Only the first tab splits, so "&a\tF1\tmore" keeps "F1\tmore" as its shortcut. A trailing
    // "&" gives no accelerator. A Latin accelerator is upper-cased ("e&xit" gives "X"), while "开"
    // stays as it is.
    struct Case { QString text; QString caption; QString shortcut; QString accelerator; };
    const Case cases[] = {
        {QStringLiteral("打&开\tCtrl+O"), QStringLiteral("打&开"), QStringLiteral("Ctrl+O"), QStringLiteral("开")},
        {QStringLiteral("e&xit"), QStringLiteral("e&xit"), QString(), QStringLiteral("X")},
        {QStringLiteral("Exit&"), QStringLiteral("Exit&"), QString(), QString()},
        {QStringLiteral("Open"), QStringLiteral("Open"), QString(), QString()},
        {QStringLiteral("&a\tF1\tmore"), QStringLiteral("&a"), QStringLiteral("F1\tmore"), QStringLiteral("A")},
        {QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        cIconMenu::ItemRecord record;
        cIconMenu::StoreItem(record, c.text);
        EXPECT_EQ(record.caption, c.caption) << c.text.toStdString();
        EXPECT_EQ(record.shortcut, c.shortcut) << c.text.toStdString();
        EXPECT_EQ(record.accelerator, c.accelerator) << c.text.toStdString();
    }
}

TEST(IconMenu, ColourDefaults)
{
    cIconMenu icons;
    struct Case { bool xp; quint32 active; };
    // The default active colour depends on the Office XP setting, so the default is re-applied
    // after each style switch.
    for (const Case& c : {Case{false, 0x8000000Eu}, Case{true, 0x80000007u}}) {
        icons.setOfficeXpStyle(c.xp);
        icons.setActiveMenuForeColor(cIconMenu::kDefaultColour);
        EXPECT_EQ(icons.ActiveMenuForeColor(), c.active);
    }
    icons.setInActiveMenuForeColor(cIconMenu::kDefaultColour);
    icons.setMenuBackgroundColor(cIconMenu::kDefaultColour);
    EXPECT_EQ(icons.InActiveMenuForeColor(), 0x80000007u);
    EXPECT_EQ(icons.MenuBackgroundColor(), 0x80000004u);
    icons.setActiveMenuForeColor(0x0000FFu);
    EXPECT_EQ(icons.ActiveMenuForeColor(), 0x0000FFu);
}

TEST(IconMenu, IconTableByCaption)
{
    cIconMenu icons;
    // Error 5 is raised for an unknown caption both when removing with -1 and when reading.
    EXPECT_EQ(errorOf([&] { icons.setIconIndex(QStringLiteral("missing"), -1); }), 5);
    EXPECT_EQ(errorOf([&] { icons.IconIndex(QStringLiteral("missing")); }), 5);
    icons.setIconIndex(QStringLiteral("&Print"), 3);
    icons.setIconIndex(QStringLiteral("刷新"), 7);
    // Lookup ignores Latin case but needs the ampersand, since "Print" fails while "&PRINT" finds
    // "&Print".
    EXPECT_EQ(icons.IconIndex(QStringLiteral("&PRINT")), 3); // Latin letters without regard to case
    EXPECT_EQ(errorOf([&] { icons.IconIndex(QStringLiteral("Print")); }), 5);
    // The case-insensitive match replaces "&Print" and the entry moves to the end, so the count
    // stays at 2 and position 2 (1-based) holds 4. Positions 0 and 3 raise error 9.
    icons.setIconIndex(QStringLiteral("&print"), 4); // replaces, and moves to the end
    EXPECT_EQ(icons.IconItemCount(), 2);
    EXPECT_EQ(icons.IconIndexForIndex(2), 4);
    EXPECT_EQ(errorOf([&] { icons.IconIndexForIndex(3); }), 9);
    EXPECT_EQ(errorOf([&] { icons.IconIndexForIndex(0); }), 9);
    // Renaming keeps the index (7), and renaming an unknown caption does nothing.
    icons.IconItemCaptionChanged(QStringLiteral("刷新"), QStringLiteral("刷新(&R)"));
    icons.IconItemCaptionChanged(QStringLiteral("nothing"), QStringLiteral("x")); // ignored
    EXPECT_EQ(icons.IconIndex(QStringLiteral("刷新(&R)")), 7);
    icons.setIconIndex(QStringLiteral("&Print"), -1);
    EXPECT_EQ(icons.IconItemCount(), 1);
    icons.ClearIcons();
    EXPECT_EQ(icons.IconItemCount(), 0);
}

TEST_F(IconMenuFixture, MeasuringFormulas)
{
    // Expected width is the widest caption plus 1, plus 30, plus an 8 pixel gap, plus the shortcut
    // width plus 1. XP adds 4 to the width, and the height is itemHeight + 6, or + 10 in XP. For a
    // font 13 pixels high, itemHeight = max(15, 15) = 15, giving items 21 pixels high in classic
    // style and 25 in XP.
    const QFontMetrics fm(icons.Font());
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    int captions = 0;
    for (const QString& c : {"打&开", "&Print", "Chec&ked", "&Radio", "E&xit", "Ne&xt", "&More"})
        captions = qMax(captions, fm.size(flags, c).width() + 1);
    const int shortcut = fm.size(flags, QStringLiteral("Ctrl+O")).width() + 1;
    const int itemHeight = qMax(fm.height() + 2, 16 - 1);

    struct Case { bool xp; int width; int height; int separator; };
    const Case cases[] = {
        {false, captions + 30 + 8 + shortcut, itemHeight + 6, 8},
        {true, captions + 30 + 8 + shortcut + 4, itemHeight + 10, 3},
    };
    for (const Case& c : cases) {
        icons.setOfficeXpStyle(c.xp);
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_EQ(icons.ItemHeight(), itemHeight);
        // Every action shares one width, the submenu included, and separators differ only in
        // height (8 classic, 3 XP).
        for (QAction* action : menu->actions()) {
            const QRect r = menu->actionGeometry(action);
            EXPECT_EQ(r.width(), c.width) << action->text().toStdString() << " xp " << c.xp;
            EXPECT_EQ(r.height(), action->isSeparator() ? c.separator : c.height)
                << action->text().toStdString() << " xp " << c.xp;
        }
        menu->hide();
        // The menu is hidden first, then the style change makes it measure again on the next
        // popup, so the XP switch takes effect.
        QEvent style(QEvent::StyleChange); // the menu measures again
        QApplication::sendEvent(menu, &style);
    }

    // Without shortcuts there is no second column; big icons raise the item height.
    orbxImageList big;
    // With 32 pixel icons, itemHeight becomes max(font height + 2, 31) = 31 for ordinary fonts, so
    // the inner item is 37 high. The submenu has no shortcut, so its width stops at caption + 1 +
    // 30.
    big.setIconSizeX(32);
    big.setIconSizeY(32);
    ASSERT_TRUE(big.Create());
    icons.setOfficeXpStyle(false);
    icons.setImageList(&big);
    sub->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
    const QRect inner = sub->actionGeometry(sub->actions().first());
    EXPECT_EQ(inner.width(), fm.size(flags, QStringLiteral("&Inner")).width() + 1 + 30);
    EXPECT_EQ(inner.height(), 31 + 6);
    sub->hide();
}

TEST_F(IconMenuFixture, AcceleratorRunsTheFirstMatchInEitherCase)
{
    // Each pass uses new spies and a new popup, and checks that both letter cases trigger Exit,
    // which comes first, never Next, and close the menu.
    for (const char key : {'x', 'X'}) {
        QSignalSpy exitSpy(exit, &QAction::triggered);
        QSignalSpy nextSpy(plain, &QAction::triggered);
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::keyClick(menu, key);
        EXPECT_EQ(exitSpy.count(), 1) << key;
        EXPECT_EQ(nextSpy.count(), 0) << key;
        EXPECT_FALSE(menu->isVisible()) << key;
    }
    // A disabled item's letter does nothing; a letter no item has is left to the menu.
    QSignalSpy printSpy(print, &QAction::triggered);
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // These are the values MenuChar is expected to return for the disabled item's letter and for a
    // letter no item has. The key clicks that follow check that neither one triggers an action or
    // closes the menu.
    EXPECT_EQ(icons.MenuChar(menu, QStringLiteral("p")), 1 | 0x20000);
    EXPECT_EQ(icons.MenuChar(menu, QStringLiteral("z")), 0);
    QTest::keyClick(menu, 'p');
    QTest::keyClick(menu, 'z');
    EXPECT_EQ(printSpy.count(), 0);
    EXPECT_TRUE(menu->isVisible());
    // A letter of the submenu's caption opens it.
    QTest::keyClick(menu, 'm');
    EXPECT_TRUE(sub->isVisible());
}

TEST_F(IconMenuFixture, RecordsLiveForOneMenuLoop)
{
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // There is one record per action, separator and submenu included.
    const qsizetype count = icons.Items().size();
    EXPECT_EQ(count, menu->actions().size());
    QEvent show(QEvent::Show); // opened again in the same loop: the records stay
    QApplication::sendEvent(menu, &show);
    EXPECT_EQ(icons.Items().size(), count);
    menu->hide();
    EXPECT_TRUE(icons.Items().isEmpty());
}

TEST_F(IconMenuFixture, DetachingGivesTheMenusBackAndEndsTheHooks)
{
    // Attaching gives the child menu the icon menu's style and hooks it through MSubclass. Detach
    // restores the style and unhooks both the menu and the window.
    EXPECT_EQ(menu->style(), icons.style());
    EXPECT_TRUE(MSubclass::IsHooked(menu));
    icons.Detach();
    EXPECT_NE(menu->style(), icons.style());
    EXPECT_FALSE(MSubclass::IsHooked(menu));
    EXPECT_FALSE(MSubclass::IsHooked(&window));

    // An instance released while attached leaves nothing behind.
    {
        cIconMenu other;
        other.Attach(&window);
        EXPECT_EQ(menu->style(), other.style());
    }
    EXPECT_FALSE(MSubclass::IsHooked(menu));
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->grab();
}

TEST(IconMenu, DestroyingTheWindowDetaches)
{
    cIconMenu icons;
    auto* window = new QWidget;
    auto* menu = new QMenu(window);
    menu->addAction(QStringLiteral("&A"));
    icons.Attach(window);
    delete window;
    EXPECT_EQ(icons.window(), nullptr);
    EXPECT_FALSE(MSubclass::IsHooked(window));
}

TEST(IconMenu, OwnedByItsWindow)
{
    auto* window = new QWidget;
    auto* before = new QMenu(window);
    before->addAction(QStringLiteral("&A"));
    // The icon menu is a child of the window, so deleting the window destroys the two menus and
    // the icon menu together.
    auto* icons = new cIconMenu(window);
    auto* after = new QMenu(window);
    after->addAction(QStringLiteral("&B"));
    icons->Attach(window);
    EXPECT_EQ(after->style(), icons->style());
    delete window; // the menus and the icon menu go with it, in any order
    EXPECT_FALSE(MSubclass::IsHooked(window));
}

TEST_F(IconMenuLook, ClassicSolidHighlightIconCaptionAndShortcut)
{
    const QImage image = shown(open);
    // The image is saved three times enlarged for a person to look at; the test never reads it
    // back.
    image.scaled(image.size() * 3).save(QStringLiteral("/tmp/iconmenu-classic.png"));
    const ItemPixels px = item(image, open);
    const int h = px.rect.height();
    const cIconMenu::ItemRecord& record = icons.Items().first();

    // The icon box: the icon centred in a raised frame, the highlight starting after it.
    const int B = h;                  // box width: item height - 1 + 1
    const int ix = 1 + ((h - 1) - 16) / 2;
    const int iy = 1 + (h - 16) / 2;
    EXPECT_EQ(px.at(ix + 8, iy + 8), kRed);
    EXPECT_EQ(px.at(ix, iy), kWhite);      // the icon's transparent border
    EXPECT_EQ(px.at(1, 1), kLight);        // raised frame: light top-left
    EXPECT_EQ(px.at(h - 3, h - 1), kShadow);
    EXPECT_EQ(px.at(B, 1), kHighlight);
    EXPECT_EQ(px.at(B - 1, h / 2), kWhite);
    EXPECT_EQ(px.at(B + 2, 0), kWhite);    // the top row stays background
    EXPECT_EQ(px.at(px.rect.width() - 1, h - 1), kHighlight);

    // Caption from the text start, shortcut from caption column + 8 after it.
    const int textLeft = h - 1 + 3;
    const auto text = px.where(kHighlightText);
    ASSERT_FALSE(text.isEmpty());
    int captionRight = 0;
    int shortcutLeft = px.rect.width();
    for (const auto& [x, y] : text) {
        EXPECT_GE(x, textLeft);
        if (x < textLeft + record.captionWidth)
            captionRight = qMax(captionRight, x);
        else
            shortcutLeft = qMin(shortcutLeft, x);
    }
    EXPECT_GT(captionRight, textLeft + 4);
    EXPECT_GE(shortcutLeft, textLeft + record.captionWidth + 8);
    EXPECT_LE(shortcutLeft, textLeft + record.captionWidth + 8 + 2);
}

TEST_F(IconMenuLook, DisabledItemIsEngravedWithAnEmbossedIcon)
{
    const QImage image = shown();
    const ItemPixels px = item(image, print);
    // The disabled item has no normal colours. It has at least 21 shadow pixels and no black text
    // or red icon pixels.
    const auto shadow = px.where(kShadow);
    const auto light = px.where(kLight);
    ASSERT_GT(shadow.size(), 20);
    // Every shape is drawn in the 3-D highlight one pixel down-right, under the shadow colour.
    QSet<std::pair<int, int>> expected;
    // The expected highlight set holds each shadow pixel's down-right neighbour that is not itself
    // shadow. Requiring equality also rules out any stray highlight pixels.
    for (const auto& [x, y] : shadow) {
        if (!shadow.contains({x + 1, y + 1}))
            expected.insert({x + 1, y + 1});
    }
    EXPECT_EQ(light, expected);
    EXPECT_TRUE(px.where(kBlack).isEmpty());
    EXPECT_TRUE(px.where(kRed).isEmpty());
    const int textLeft = px.rect.height() - 1 + 3;
    // Starting at textLeft restricts the search to the caption, so the shadow found is the
    // engraved text and not the icon.
    EXPECT_FALSE(px.where(kShadow, textLeft).isEmpty()); // the caption, not only the icon
}

TEST_F(IconMenuLook, CheckMarksAndBulletsAreCentredInTheirBox)
{
    const QImage image = shown();
    image.scaled(image.size() * 3).save(QStringLiteral("/tmp/iconmenu-checks.png"));
    for (QAction* action : {checked, radio}) {
        const ItemPixels px = item(image, action);
        const int h = px.rect.height();
        // The box K: (1, 1) to (h - 2, h - 1), sunken: shadow top-left, light bottom-right.
        EXPECT_EQ(px.at(1, 1), kShadow);
        EXPECT_EQ(px.at(h - 3, h - 1), kLight);
        // The glyph's bounding box is built by joining every black pixel inside the box border
        // into one QRect.
        QRect glyph;
        for (int y = 2; y < h - 1; ++y)
            for (int x = 2; x < h - 3; ++x)
                if (px.at(x, y) == kBlack)
                    glyph |= QRect(x, y, 1, 1);
        ASSERT_FALSE(glyph.isEmpty()) << action->text().toStdString();
        // Box centre for h = 21 is (10, 11). The glyph centre may be up to 1.5 pixels off in each
        // direction.
        const QPointF centre(1 + (h - 3) / 2.0, 1 + (h - 1) / 2.0);
        EXPECT_NEAR(glyph.center().x(), centre.x(), 1.5) << action->text().toStdString();
        EXPECT_NEAR(glyph.center().y(), centre.y(), 1.5) << action->text().toStdString();
        if (action == checked)
            EXPECT_EQ(glyph.size(), QSize(7, 7)); // the tick
    }
}

TEST_F(IconMenuLook, CaptionWithoutAmpersandDoesNotReachTheItem)
{
    // "Exit" has no ampersand, so it is not the item's caption "E&xit" and the item gets no icon.
    icons.setIconIndex(QStringLiteral("Exit"), 0);
    const QImage image = shown(exit);
    const ItemPixels px = item(image, exit);
    EXPECT_TRUE(px.where(kRed).isEmpty());
    EXPECT_EQ(px.at(0, px.rect.height() / 2), kHighlight); // no icon box: highlight from the left
}

TEST_F(IconMenuLook, GradientAndRaisedHighlightStyles)
{
    // Style 1 is solid highlight near the icon box that fades to pure background at the right
    // edge, so 30 pixels from the edge is already mixed.
    icons.setHighlightStyle(1);
    QImage image = shown(open);
    ItemPixels px = item(image, open);
    const int h = px.rect.height();
    EXPECT_EQ(px.at(h + 2, h / 2), kHighlight);                       // solid part
    EXPECT_EQ(px.at(px.rect.width() - 1, h / 2), kWhite);             // gradient ends in the background
    EXPECT_NE(px.at(px.rect.width() - 30, h / 2), kHighlight);
    menu->hide();

    // Style 2 draws a raised frame 2 pixels in instead of a fill, and the text keeps the inactive
    // (black) colour.
    icons.setHighlightStyle(2);
    image = shown(open);
    image.scaled(image.size() * 3).save(QStringLiteral("/tmp/iconmenu-raised.png"));
    px = item(image, open);
    EXPECT_EQ(px.at(2, h / 2), kLight);                               // raised frame 2 px in
    EXPECT_EQ(px.at(px.rect.width() - 3, h / 2), kShadow);
    EXPECT_TRUE(px.where(kHighlightText).isEmpty());                  // text keeps the inactive colour
    EXPECT_FALSE(px.where(kBlack, h + 2).isEmpty());
    // For h = 21: ix = 2 + 0 + 2 = 4 and the checked row is 3 + 0 + 8 = 11. The icon's transparent
    // column sits at ix + 1 and its red square begins at ix + 2.
    const int ix = 2 + ((h - 5) - 16) / 2 + 2;                        // box shrunk by 2, icon 2 px right
    EXPECT_EQ(px.at(ix + 1, 3 + ((h - 4) - 16) / 2 + 8), kWhite);
    EXPECT_EQ(px.at(ix + 2, 3 + ((h - 4) - 16) / 2 + 8), kRed);
}

TEST_F(IconMenuLook, OfficeXpLook)
{
    icons.setOfficeXpStyle(true);
    const QImage image = shown(open);
    image.scaled(image.size() * 3).save(QStringLiteral("/tmp/iconmenu-xp.png"));
    const ItemPixels px = item(image, open);
    EXPECT_EQ(px.at(1, 1), kHighlight);                // one-pixel frame in the highlight colour
    EXPECT_EQ(px.at(px.rect.width() - 3, px.rect.height() - 1), kHighlight);
    const ItemPixels sep = item(image, menu->actions().at(2));
    // The XP icon strip is ItemHeight + 8 wide, and the separator line begins 4 pixels past it.
    const int strip = icons.ItemHeight() + 8;
    EXPECT_EQ(sep.at(strip + 4, 2), kShadow);          // the separator line starts right of the strip
    EXPECT_NE(sep.at(strip + 3, 2), kShadow);
    const ItemPixels dis = item(image, print);
    // From h + 6 on, the disabled caption has shadow pixels but no highlight offset, so it is flat
    // rather than engraved.
    EXPECT_TRUE(dis.where(kLight, dis.rect.height() + 6).isEmpty()); // flat disabled text
    EXPECT_FALSE(dis.where(kShadow, dis.rect.height() + 6).isEmpty());
}

// Every edge, frame and embossed icon of the menu, pixel for pixel as they were drawn before the
// edge and emboss helpers were shared; the captions are left out (their pixels are the fonts').
TEST_F(IconMenuLook, EdgesAndEmbossMatchTheirGoldens)
{
    // The golden picture becomes icon 2 for Print, and Checked gets icon 0, so the goldens also
    // cover embossed and checked items with icons.
    ASSERT_TRUE(images.AddFromHandle(goldenPicture(), orbxImageList::Icon));
    icons.setIconIndex(QStringLiteral("&Print"), 2);
    icons.setIconIndex(QStringLiteral("Chec&ked"), 0);
    struct Case {
        const char* name;
        std::function<void()> setup;
        QAction* active;
    };
    // Setups add up because they change the shared icons object, so the officexp case first turns
    // the raised highlight from the previous case back off.
    const Case cases[] = {
        {"classic", [] {}, open},
        {"classic-checked-selected", [] {}, checked},
        {"raised-highlight", [this] { icons.setHighlightStyle(2); }, open},
        {"officexp", [this] { icons.setHighlightStyle(0); icons.setOfficeXpStyle(true); }, open},
    };
    for (const Case& c : cases) {
        c.setup();
        const QImage image = shown(c.active);
        // The region excluded from comparison covers each item's caption area: from one item
        // height in, to 13 pixels before the right edge, inset 2 pixels top and bottom. An empty
        // string from compareWithGolden means a match.
        QRegion text;
        for (QAction* a : menu->actions()) {
            const QRect r = menu->actionGeometry(a);
            if (!a->isSeparator())
                text += QRect(r.left() + r.height(), r.top() + 2, r.width() - r.height() - 13, r.height() - 4);
        }
        EXPECT_EQ(compareWithGolden(image, QStringLiteral("iconmenu-") + QLatin1String(c.name), text), "") << c.name;
        menu->hide();
    }
}

TEST(IconMenuPaint, GradientFill)
{
    QImage image(40, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The zero-width fill runs first and is then painted over, so this case only requires that the
    // call returns.
    IconMenuStyle::GradientFillRect(p, QRect(5, 0, 0, 4), Qt::red, Qt::blue, false); // no width: nothing
    IconMenuStyle::GradientFillRect(p, QRect(0, 0, 30, 4), QColor(255, 0, 0), QColor(0, 0, 255), false);
    p.end();
    // The last column of the 30-pixel fill is exactly the end colour, column 30 stays white, and
    // red never rises from left to right.
    EXPECT_EQ(image.pixel(29, 2), qRgb(0, 0, 255));  // the right end is exactly the right colour
    EXPECT_EQ(image.pixel(30, 2), qRgb(255, 255, 255));
    EXPECT_GT(qRed(image.pixel(0, 2)), 200);
    for (int x = 1; x < 30; ++x)
        EXPECT_LE(qRed(image.pixel(x, 2)), qRed(image.pixel(x - 1, 2))) << x;

    QImage tall(4, 30, QImage::Format_RGB32);
    tall.fill(Qt::white);
    QPainter q(&tall);
    IconMenuStyle::GradientFillRect(q, QRect(0, 0, 4, 30), QColor(0, 0, 0), QColor(0, 200, 0), true);
    q.end();
    EXPECT_EQ(tall.pixel(1, 29), qRgb(0, 200, 0));
    // In the vertical fill the bottom row reaches the end colour exactly, while the top row is
    // still dark.
    EXPECT_LE(qGreen(tall.pixel(1, 0)), 40); // the last strip is four fifths of the way
}

TEST(IconMenuPaint, TilePieces)
{
    using Pieces = QList<std::pair<QRect, QPoint>>;
    // TilePieces returns destination rectangles with their source point in a sw x sh tile. In case
    // two, x = 5 gives source x 5 % 4 = 1 and a first column 3 wide. The y phase (0 + 7) % 3 = 1
    // leaves 2 rows, which covers h = 2. In case three, y = 2 gives a 1-row piece from source y 2
    // and then a full tile.
    struct Case { int x, y, w, h, sw, sh, offset; Pieces expected; };
    const Case cases[] = {
        {0, 0, 10, 5, 4, 3, 0,
         {{QRect(0, 0, 4, 3), QPoint(0, 0)}, {QRect(4, 0, 4, 3), QPoint(0, 0)}, {QRect(8, 0, 2, 3), QPoint(0, 0)},
          {QRect(0, 3, 4, 2), QPoint(0, 0)}, {QRect(4, 3, 4, 2), QPoint(0, 0)}, {QRect(8, 3, 2, 2), QPoint(0, 0)}}},
        {5, 0, 6, 2, 4, 3, 7, // first column from source x 1, first row from source y 1
         {{QRect(5, 0, 3, 2), QPoint(1, 1)}, {QRect(8, 0, 3, 2), QPoint(0, 1)}}},
        {0, 2, 3, 4, 4, 3, 0,
         {{QRect(0, 2, 3, 1), QPoint(0, 2)}, {QRect(0, 3, 3, 3), QPoint(0, 0)}}},
        {0, 0, 0, 5, 4, 3, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IconMenuStyle::TilePieces(c.x, c.y, c.w, c.h, c.sw, c.sh, c.offset), c.expected) << c.x << c.y;
}

TEST(IconMenuPaint, BlendAndLightenColours)
{
    struct Blend { quint32 a, b; int alpha; quint32 out; };
    // alpha 255 keeps a and alpha 0 keeps b. The last case rounds: red 200·40/255 = 31.4 gives 31,
    // green (100·40 + 50·215)/255 = 57.8 gives 58, and blue 100·215/255 = 84.3 gives 84.
    const Blend blends[] = {
        {0xFFFFFF, 0x000000, 255, 0xFFFFFF},
        {0xFFFFFF, 0x000000, 0, 0x000000},
        {0xFFFFFF, 0x000000, 128, 0x808080},
        {OleColor::rgb(200, 100, 0), OleColor::rgb(0, 50, 100), 40, OleColor::rgb(31, 58, 84)},
    };
    for (const Blend& b : blends)
        EXPECT_EQ(IconMenuStyle::BlendColor(b.a, b.b, b.alpha), b.out) << b.alpha;

    cIconMenu icons;
    auto* style = static_cast<IconMenuStyle*>(icons.style());
    // Each channel moves part of the way toward 255 (128 to 154, 0 to 51), white is darkened
    // instead, and black stays black. The repeated blue entry is read from the style's cache.
    const std::pair<quint32, quint32> lighten[] = {
        {OleColor::rgb(255, 255, 255), OleColor::rgb(204, 204, 204)}, // lightness above 0.99: darker
        {OleColor::rgb(128, 128, 128), OleColor::rgb(154, 154, 154)},
        {OleColor::rgb(0, 0, 255), OleColor::rgb(51, 51, 255)},
        {OleColor::rgb(0, 0, 255), OleColor::rgb(51, 51, 255)},       // from the cache
        {OleColor::rgb(0, 0, 0), OleColor::rgb(0, 0, 0)},
    };
    for (const auto& [in, out] : lighten)
        EXPECT_EQ(style->LightenColor(in), out) << std::hex << in;

    // Depth 8 counts as low colour and 16 as high colour, which switches the drawing paths tested
    // below.
    style->SetDisplayDepth(8);
    EXPECT_FALSE(style->IsHighColour(false));
    style->SetDisplayDepth(16);
    EXPECT_TRUE(style->IsHighColour(false));
}

TEST_F(IconMenuLook, LowColourDisplayUsesTheDottedPattern)
{
    static_cast<IconMenuStyle*>(icons.style())->SetDisplayDepth(8);
    const QImage image = shown();
    const ItemPixels px = item(image, checked);
    // Inside the sunken box: the menu background and the 3-D highlight in a checkerboard.
    const int h = px.rect.height();
    int white = 0;
    int light = 0;
    // In a checkerboard each pixel differs from its left neighbour, and both colours must appear
    // in the 3 x 3 patch.
    for (int y = 3; y < 6; ++y) {
        for (int x = 3; x < 6; ++x) {
            white += px.at(x, y) == kWhite;
            light += px.at(x, y) == kLight;
            if (x > 3)
                EXPECT_NE(px.at(x, y), px.at(x - 1, y));
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(light, 0);
    EXPECT_GT(h, 8);
}

TEST_F(IconMenuLook, BackgroundPictureTilesDownTheMenu)
{
    // Each tile pixel is distinct, so a match shows exactly which tile position was drawn.
    QImage tile(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            tile.setPixel(x, y, qRgb(40 * x, 40 * y, 200));
    icons.setBackgroundPicture(Picture::bitmap(tile));
    const QImage image = shown();
    for (QAction* action : {exit, plain}) {
        const ItemPixels px = item(image, action);
        // Right of the text the background shows, continuing from the item's place in the menu.
        for (int y = 0; y < px.rect.height(); ++y) {
            const int x = px.rect.width() - 2;
            // The tile row comes from the menu y (item top plus y), so tiling continues down the
            // menu instead of restarting in each item.
            EXPECT_EQ(px.at(x, y), tile.pixel(x % 4, (y + px.rect.top()) % 4)) << y;
        }
    }
    // An empty picture stops the drawing but leaves the stored picture in place.
    icons.setBackgroundPicture(Picture());
    EXPECT_TRUE(icons.BackgroundPicture().hasImage()); // the stored picture stays
}

TEST_F(IconMenuLook, ClassicSeparatorIsAnEtchedLineTwelvePixelsIn)
{
    const QImage image = shown();
    const ItemPixels px = item(image, menu->actions().at(2));
    ASSERT_EQ(px.rect.height(), 8);
    const int w = px.rect.width();
    // Two rows in the middle of the item below its first row: shadow over 3-D highlight.
    for (const int x : {12, w / 2, w - 13}) {
        EXPECT_EQ(px.at(x, 3), kShadow) << x;
        EXPECT_EQ(px.at(x, 4), kLight) << x;
        EXPECT_EQ(px.at(x, 2), kWhite) << x;
        EXPECT_EQ(px.at(x, 5), kWhite) << x;
    }
    EXPECT_EQ(px.at(11, 3), kWhite);
    EXPECT_EQ(px.at(w - 12, 3), kWhite);
}
