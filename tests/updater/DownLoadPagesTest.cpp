/*
 * Drives the two property pages of the DownLoad control, DL_PropertyPage and DL_proxy, inside one
 * PropertyPageHost, typing and clicking as a user does. The tests check what the pages show and
 * what apply writes back into the selected controls. Pages adds both pages, selects the controls
 * and shows the host. The tests then read the page fields, edit them, call apply or revert and
 * read the controls back. A last test covers the control's own saved property set: which values
 * are written and which come back.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "UserInput.h"
#include "controls/PropertyPageHost.h"
#include "platform/Dialogs.h"
#include "platform/PropertyBag.h"
#include "updater/DL_PropertyPage.h"
#include "updater/DL_proxy.h"
#include "updater/DownLoad.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Both pages in one host over the given controls.
struct Pages {
    // The host is declared before the page pointers, so it exists when the constructor adds them.
    PropertyPageHost host;
    DL_PropertyPage* settings = new DL_PropertyPage;
    DL_proxy* proxy = new DL_proxy;

    explicit Pages(const QList<QObject*>& controls)
    {
        host.addPage(settings);
        host.addPage(proxy);
        host.setSelectedControls(controls);
        host.show();
    }
};

// Types over the whole text, as a user does.
void retype(QLineEdit* box, const QString& text)
{
    // typeInto types key by key, so a box's validator can refuse characters, as the CHUNK case
    // relies on.
    typeInto(box, text);
}

// Sets every property away from its default: the booleans to on, ROLLBACK to a negative -7, and
// non-default proxy and transfer values.
void setEverything(DownLoad& d, bool on)
{
    d.setSaveLocation(QStringLiteral("/tmp/a.bin"));
    d.setCHUNK(4096);
    d.setURL(QStringLiteral("http://example.org/a.bin"));
    d.setKeepType(on);
    d.setOnlineCheck(on);
    d.setPromptOverwrite(on);
    d.setROLLBACK(-7);
    d.setCProxyPort(QStringLiteral("3128"));
    d.setCPassWord(QStringLiteral("geheim"));
    d.setCUserName(QStringLiteral("user"));
    d.setCProxyUrl(QStringLiteral("proxy.lan"));
    d.setCProxy(on);
}

} // namespace

TEST(DownLoadPages, WithTwoControlsSelectedOnlyTheFirstIsReadAndWritten)
{
    TempProgramFolder folder;
    DownLoad first;
    DownLoad second;
    setEverything(first, true);
    Pages pages({&first, &second});

    // With two controls selected, every field shows the first control's values.
    EXPECT_EQ(pages.settings->txtSaveLocation->text(), QStringLiteral("/tmp/a.bin"));
    EXPECT_EQ(pages.settings->txtCHUNK->text(), QStringLiteral("4096"));
    EXPECT_EQ(pages.settings->txtURL->text(), QStringLiteral("http://example.org/a.bin"));
    EXPECT_EQ(pages.settings->txtROLLBACK->text(), QStringLiteral("-7"));
    for (QCheckBox* box : {pages.settings->chkKeepType, pages.settings->chkOnlineCheck,
                           pages.settings->chkPromptOverwrite, pages.proxy->chkCProxy})
        EXPECT_EQ(box->checkState(), Qt::Checked) << box->objectName().toStdString();
    EXPECT_EQ(pages.proxy->txtCProxyPort->text(), QStringLiteral("3128"));
    EXPECT_EQ(pages.proxy->txtCPassWord->text(), QStringLiteral("geheim"));
    EXPECT_EQ(pages.proxy->txtCPassWord->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pages.proxy->txtCUserName->text(), QStringLiteral("user"));
    EXPECT_EQ(pages.proxy->txtCProxyUrl->text(), QStringLiteral("proxy.lan"));
    // Apply stays disabled until a field is edited.
    EXPECT_FALSE(pages.host.applyButton()->isEnabled());

    retype(pages.settings->txtSaveLocation, QStringLiteral("/tmp/b.exe"));
    // The box refuses the x, so the text becomes 8192, read back as CHUNK below.
    retype(pages.settings->txtCHUNK, QStringLiteral("8x192"));  // the letter cannot be typed
    retype(pages.settings->txtURL, QStringLiteral("https://example.org/b.exe"));
    retype(pages.settings->txtROLLBACK, QStringLiteral("12"));
    // The box was checked from the control, so this click clears OnlineCheck.
    click(pages.settings->chkOnlineCheck);
    EXPECT_TRUE(pages.host.applyButton()->isEnabled());
    // The proxy page is tab 1, brought forward before its boxes are typed into.
    clickTab(pages.host.tabs()->tabBar(), 1);
    retype(pages.proxy->txtCProxyPort, QStringLiteral("8080"));
    retype(pages.proxy->txtCPassWord, QStringLiteral("neu"));
    retype(pages.proxy->txtCUserName, QStringLiteral("ops"));
    retype(pages.proxy->txtCProxyUrl, QStringLiteral("10.0.0.1"));
    click(pages.proxy->chkCProxy);
    // apply returns true when every field was written; afterwards the Apply button is disabled
    // again.
    ASSERT_TRUE(pages.host.apply());
    EXPECT_FALSE(pages.host.applyButton()->isEnabled());

    EXPECT_EQ(first.SaveLocation(), QStringLiteral("/tmp/b.exe"));
    EXPECT_EQ(first.CHUNK(), 8192);
    EXPECT_EQ(first.URL(), QStringLiteral("https://example.org/b.exe"));
    EXPECT_EQ(first.ROLLBACK(), 12);
    EXPECT_TRUE(first.KeepType());
    EXPECT_FALSE(first.OnlineCheck());
    EXPECT_TRUE(first.PromptOverwrite());
    EXPECT_EQ(first.CProxyPort(), QStringLiteral("8080"));
    EXPECT_EQ(first.CPassWord(), QStringLiteral("neu"));
    EXPECT_EQ(first.CUserName(), QStringLiteral("ops"));
    EXPECT_EQ(first.CProxyUrl(), QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(first.CProxy());

    DownLoad fresh;
    EXPECT_EQ(second.SaveLocation(), fresh.SaveLocation());
    EXPECT_EQ(second.CHUNK(), 1024);
    EXPECT_EQ(second.URL(), fresh.URL());
    EXPECT_EQ(second.ROLLBACK(), 0);
    EXPECT_FALSE(second.OnlineCheck());
    EXPECT_EQ(second.CProxyPort(), QStringLiteral("1080"));
    EXPECT_TRUE(second.CPassWord().isEmpty());
    EXPECT_EQ(second.CProxyUrl(), QStringLiteral("192.168.0.1"));
}

// Partially checked boxes are written as false, and reading back shows them unchecked.
TEST(DownLoadPages, AGrayedCheckBoxIsAppliedAsFalse)
{
    TempProgramFolder folder;
    DownLoad d;
    setEverything(d, true);
    Pages pages({&d});
    for (QCheckBox* box : {pages.settings->chkKeepType, pages.settings->chkOnlineCheck,
                           pages.settings->chkPromptOverwrite, pages.proxy->chkCProxy})
        box->setCheckState(Qt::PartiallyChecked);
    // Both pages are marked changed so that apply writes them.
    pages.settings->setChanged(true);
    pages.proxy->setChanged(true);
    ASSERT_TRUE(pages.host.apply());
    EXPECT_FALSE(d.KeepType());
    EXPECT_FALSE(d.OnlineCheck());
    EXPECT_FALSE(d.PromptOverwrite());
    EXPECT_FALSE(d.CProxy());
    // Read again, the boxes show plain unchecked.
    pages.host.revert();
    EXPECT_EQ(pages.settings->chkKeepType->checkState(), Qt::Unchecked);
}

// A number box that cannot be read writes none of the page's fields and says why; the page
// stays changed.
TEST(DownLoadPages, AnUnusableNumberWritesNothing)
{
    // Four unreadable inputs: an empty CHUNK, a zero CHUNK, an empty ROLLBACK and a lone minus
    // sign.
    struct Case {
        const char* chunk;
        const char* rollback;
    };
    for (const Case& c : {Case{"", "0"}, Case{"0", "0"}, Case{"512", ""}, Case{"512", "-"}}) {
        SCOPED_TRACE(std::string(c.chunk) + " / " + c.rollback);
        TempProgramFolder folder;
        DownLoad d;
        Pages pages({&d});
        // SaveLocation is edited too, to prove that a bad number also keeps the valid text fields
        // from being written.
        retype(pages.settings->txtSaveLocation, QStringLiteral("/tmp/x"));
        retype(pages.settings->txtCHUNK, QString::fromLatin1(c.chunk));
        retype(pages.settings->txtROLLBACK, QString::fromLatin1(c.rollback));
        EXPECT_FALSE(pages.host.apply());
        // Exactly one message is shown through the folder's dialogs.
        EXPECT_EQ(folder.dialogs().messageCount(), 1);
        EXPECT_TRUE(pages.settings->Changed());
        EXPECT_EQ(d.SaveLocation(), DownLoad().SaveLocation());
        EXPECT_EQ(d.CHUNK(), 1024);
        EXPECT_EQ(d.ROLLBACK(), 0);
    }
}

// Checks which values the control writes to its saved set and which come back on reading it.
TEST(DownLoadSavedSet, KeepsTheProxyAndTransferSettingsButNotTheUserPasswordOrRollback)
{
    DownLoad d;
    PropertyBag empty;
    d.WriteProperties(empty);
    // Values equal to the defaults are not written, so a new control writes an empty set.
    EXPECT_EQ(empty.size(), 0) << "a new control's values are the defaults";

    setEverything(d, true);
    PropertyBag bag;
    d.WriteProperties(bag);
    // The proxy host and port are stored under their own spellings and found again regardless.
    EXPECT_TRUE(bag.keys().contains(QStringLiteral("cproxyurl")));
    EXPECT_TRUE(bag.keys().contains(QStringLiteral("cProxyPort")));
    bool ok = false;
    // Round-trips through the text form before reading, so the text writer and reader are covered
    // too.
    const PropertyBag reread = PropertyBag::loadText(bag.saveText(), QString(), &ok);
    ASSERT_TRUE(ok);

    DownLoad back;
    back.ReadProperties(reread);
    EXPECT_TRUE(back.CProxy());
    EXPECT_EQ(back.CProxyUrl(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(back.CProxyPort(), QStringLiteral("3128"));
    EXPECT_TRUE(back.PromptOverwrite());
    EXPECT_TRUE(back.OnlineCheck());
    EXPECT_TRUE(back.KeepType());
    EXPECT_EQ(back.URL(), QStringLiteral("http://example.org/a.bin"));
    EXPECT_EQ(back.CHUNK(), 4096);
    EXPECT_EQ(back.SaveLocation(), QStringLiteral("/tmp/a.bin"));
    // User name, password and ROLLBACK are not restored, although all three were set.
    EXPECT_TRUE(back.CUserName().isEmpty());
    EXPECT_TRUE(back.CPassWord().isEmpty());
    EXPECT_EQ(back.ROLLBACK(), 0);

    // A set without keys gives a new control's values.
    back.ReadProperties(PropertyBag());
    PropertyBag again;
    back.WriteProperties(again);
    EXPECT_EQ(again.size(), 0);
}
