#include <gtest/gtest.h>

#include "controls/TrayArea.h"

#include <QSignalSpy>

namespace {

// Records the calls TrayArea makes on the notification area.
struct FakeTray : ITrayBackend {
    struct Call { QString op; int id; int flags; bool hasIcon; QString tip; };
    std::vector<Call>* calls;
    explicit FakeTray(std::vector<Call>* c) : calls(c) {}
    void add(int id, int flags, const QImage& icon, const QString& tip) override { calls->push_back({"add", id, flags, !icon.isNull(), tip}); }
    void modify(int id, int flags, const QImage& icon, const QString& tip) override { calls->push_back({"modify", id, flags, !icon.isNull(), tip}); }
    void remove(int id) override { calls->push_back({"remove", id, 0, false, {}}); }
};

QStringList ops(const std::vector<FakeTray::Call>& calls)
{
    QStringList out;
    for (const auto& c : calls)
        out << c.op;
    return out;
}

Picture someIcon()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::darkGreen);
    return Picture::icon(img);
}

} // namespace

TEST(TrayArea, ShowingHidingAndChanges)
{
    struct Case {
        const char* name;
        bool userMode;
        std::function<void(TrayArea&)> drive;
        QStringList expected;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"visible twice adds once", true, [](TrayArea& t) { t.setIcon(someIcon()); t.setVisible(true); t.setVisible(true); },
         {"add"}, true},
        {"icon nothing removes", true, [](TrayArea& t) { t.setIcon(someIcon()); t.setVisible(true); t.setIcon(Picture()); },
         {"add", "remove"}, false},
        {"empty icon keeps it", true, [](TrayArea& t) { t.setIcon(someIcon()); t.setVisible(true); t.setIcon(Picture::empty()); },
         {"add", "modify"}, true},
        {"design time adds nothing", false, [](TrayArea& t) { t.setIcon(someIcon()); t.setVisible(true); },
         {}, true},
        {"hidden then shown again", true, [](TrayArea& t) { t.setVisible(true); t.setVisible(false); t.setVisible(true); },
         {"add", "remove", "add"}, true},
    };
    for (const Case& c : cases) {
        std::vector<FakeTray::Call> calls;
        {
            TrayArea tray(nullptr, Ambient{QStringLiteral("TrayArea1"), c.userMode}, std::make_unique<FakeTray>(&calls));
            c.drive(tray);
            EXPECT_EQ(ops(calls), c.expected) << c.name;
            EXPECT_EQ(tray.isVisible(), c.visibleAfter) << c.name;
        }
        EXPECT_EQ(calls.back().op, QStringLiteral("remove")) << c.name << ": removed when it goes away";
    }
}

TEST(TrayArea, TipSetBeforeShowingIsUsed)
{
    std::vector<FakeTray::Call> calls;
    TrayArea tray(nullptr, Ambient{}, std::make_unique<FakeTray>(&calls));
    tray.setToolTip(QStringLiteral("  函印坊标准版  "));
    EXPECT_EQ(tray.toolTip(), QStringLiteral("函印坊标准版"));
    tray.setIcon(someIcon());
    tray.setVisible(true);
    const auto& add = calls.back();
    ASSERT_EQ(add.op, QStringLiteral("add"));
    EXPECT_EQ(add.flags, ITrayBackend::Message | ITrayBackend::Icon | ITrayBackend::Tip);
    EXPECT_EQ(add.tip, QStringLiteral("函印坊标准版"));
    EXPECT_GE(add.id, 1);
    EXPECT_LE(add.id, 65535);
}

TEST(TrayArea, TipIsCutToTheRecordField)
{
    // 40 double-byte characters are 80 bytes: 31 fit with the terminating zero.
    const QString longTip(40, QChar(0x5B57));
    EXPECT_EQ(TrayArea::tipField(longTip), QString(31, QChar(0x5B57)));
    EXPECT_EQ(TrayArea::tipField(QString(70, 'a')), QString(63, 'a'));
    EXPECT_EQ(TrayArea::tipField(QStringLiteral("short")), QStringLiteral("short"));
}

TEST(TrayArea, MouseMessagesBecomeEvents)
{
    std::vector<FakeTray::Call> calls;
    auto backend = std::make_unique<FakeTray>(&calls);
    FakeTray* fake = backend.get();
    TrayArea tray(nullptr, Ambient{}, std::move(backend));
    QStringList events;
    QObject::connect(&tray, &TrayArea::MouseMove, [&] { events << "MouseMove"; });
    QObject::connect(&tray, &TrayArea::MouseDown, [&](int b) { events << QString("MouseDown %1").arg(b); });
    QObject::connect(&tray, &TrayArea::MouseUp, [&](int b) { events << QString("MouseUp %1").arg(b); });
    QObject::connect(&tray, &TrayArea::DblClick, [&] { events << "DblClick"; });
    for (int m : {512, 513, 514, 515, 516, 517, 518, 519, 0})
        fake->onMessage(m);
    EXPECT_EQ(events, (QStringList{"MouseMove", "MouseDown 1", "MouseUp 1", "DblClick", "MouseDown 2", "MouseUp 2", "DblClick"}));
}

TEST(TrayArea, LoadingDoesNotTouchTheTrayAndDefaultsAreNotSaved)
{
    std::vector<FakeTray::Call> calls;
    TrayArea tray(nullptr, Ambient{}, std::make_unique<FakeTray>(&calls));
    PropertyBag bag;
    tray.writeProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList{"Icon"}) << "a new instance holds an empty icon";
    bag.write("Visible", true, false);
    bag.write("ToolTip", QStringLiteral("托盘"), QString());
    tray.readProperties(bag);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(tray.isVisible());
    EXPECT_EQ(tray.toolTip(), QStringLiteral("托盘"));
}

TEST(TrayArea, WithoutATrayNothingFails)
{
    // The offscreen platform has no notification area.
    TrayArea tray;
    tray.setToolTip(QStringLiteral("函印坊标准版"));
    tray.setIcon(someIcon());
    tray.setVisible(true);
    EXPECT_TRUE(tray.isVisible());
    tray.setIcon(Picture());
    EXPECT_FALSE(tray.isVisible());
}
