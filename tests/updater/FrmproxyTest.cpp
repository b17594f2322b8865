/*
 * Tests the proxy settings dialog Frmproxy against an option.ini in a temporary program folder.
 * Each test installs a SecretStore instance, writes the ini, builds the dialog on that path,
 * drives its widgets through the input helpers and then checks the ini bytes, its permissions and
 * the store. TearDown clears the process-wide store after every test so none sees a store set by
 * another.
 */
#include <gtest/gtest.h>

#include "TempProgramFolder.h"
#include "UserInput.h"
#include "controls/FlatButton.h"
#include "platform/Dialogs.h"
#include "shell/clsINI.h"
#include "updater/Frmproxy.h"
#include "updater/ProxySettings.h"
#include "updater/SecretStore.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <sys/stat.h>

namespace {

// In-memory SecretStore whose public hash lets tests see what was stored; write and remove always
// report success. read returns the hash's default for a missing key, so the optional then holds an
// empty string rather than being empty.
class MemorySecrets : public SecretStore {
public:
    QHash<QString, QString> values;
    std::optional<QString> read(const QString& key) override { return values.value(key); }
    bool write(const QString& key, const QString& secret) override { values[key] = secret; return true; }
    bool remove(const QString& key) override { values.remove(key); return true; }
};

class FrmproxyTest : public ::testing::Test {
protected:
    void TearDown() override { SecretStore::setInstance(nullptr); }
    QString ini() const { return pf.file(QStringLiteral("option.ini")); }
    // Reads a key from the [proxy] section of the test folder's option.ini, the file the dialog
    // was built on.
    QString read(const char* key) const { return clsINI().ReadIni(QStringLiteral("proxy"), QString::fromLatin1(key), ini()); }

    TempProgramFolder pf;
};

TEST_F(FrmproxyTest, FirstOpeningIsEmptyAndThePasswordMasked)
{
    SecretStore::setInstance(std::make_shared<NoSecretStore>());
    pf.write(QStringLiteral("option.ini"), "[version]\r\nver=6.05\r\n");
    Frmproxy w(ini());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("设置代理服务器"));
    EXPECT_FALSE(w.ChkProxy->isChecked());
    for (QLineEdit* box : {w.TxtProxyUrl, w.TxtProxyPort, w.TxtProxyName, w.TxtProxyPassword})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(w.TxtProxyPassword->echoMode(), QLineEdit::Password);
}

TEST_F(FrmproxyTest, OkWithoutSecretStoreKeepsThePasswordInAnOwnerOnlyFile)
{
    SecretStore::setInstance(std::make_shared<NoSecretStore>());
    pf.write(QStringLiteral("option.ini"),
             "[proxy]\r\nproxystate=1\r\nProxyUrl=10.0.0.1\r\nProxyport=3128\r\nProxyname=me\r\nProxypassword=pw\r\n");
    // Starts the file at 0644 so the later 0600 check shows that saving narrowed the permissions
    // rather than inheriting them.
    QFile::setPermissions(ini(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    Frmproxy w(ini());
    ASSERT_TRUE(w.ChkProxy->isChecked());
    EXPECT_EQ(w.TxtProxyPassword->text(), QStringLiteral("pw"));
    w.show();
    typeInto(w.TxtProxyPassword, QStringLiteral("new pw"));
    // Unticking the box still saves the other fields: proxystate becomes 0 while URL, port, name
    // and the new password stay in the file.
    tick(w.ChkProxy, false);
    click(w.FlatBtnOK);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(read("proxystate"), QStringLiteral("0"));
    EXPECT_EQ(read("ProxyUrl"), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(read("Proxyport"), QStringLiteral("3128"));
    EXPECT_EQ(read("Proxyname"), QStringLiteral("me"));
    EXPECT_EQ(read("Proxypassword"), QStringLiteral("new pw"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini()).constData(), &st), 0);
    // The 07777 mask drops the file-type bits and keeps the permission, setuid, setgid and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nothing was recorded in the folder's shown dialogs, so the save raised no message.
    EXPECT_TRUE(pf.dialogs().shown.isEmpty());
}

TEST_F(FrmproxyTest, OkWithSecretStoreKeepsThePasswordOutOfTheFile)
{
    auto secrets = std::make_shared<MemorySecrets>();
    SecretStore::setInstance(secrets);
    // A password left in the file by an older version moves into the store.
    pf.write(QStringLiteral("option.ini"), "[proxy]\r\nproxystate=1\r\nProxypassword=old\r\n");
    Frmproxy w(ini());
    EXPECT_EQ(w.TxtProxyPassword->text(), QStringLiteral("old"));
    w.show();
    typeInto(w.TxtProxyPassword, QStringLiteral("s3cret"));
    click(w.FlatBtnOK);
    // An empty value could also mean an empty key, so the next line searches the raw bytes for the
    // secret as well.
    EXPECT_EQ(read("Proxypassword"), QString());
    EXPECT_FALSE(pf.read(QStringLiteral("option.ini")).contains("s3cret"));
    // The password is stored under the key ProxySettings::secretKey derives from the ini path, and
    // load reads it back through the store.
    EXPECT_EQ(secrets->values.value(ProxySettings::secretKey(ini())), QStringLiteral("s3cret"));
    EXPECT_EQ(ProxySettings::load(ini()).password, QStringLiteral("s3cret"));
}

TEST_F(FrmproxyTest, CancelLeavesTheFileAsItWas)
{
    SecretStore::setInstance(std::make_shared<NoSecretStore>());
    const QByteArray before = "[Proxy]\r\nProxyState=abc\r\nProxyUrl=h\r\n";
    pf.write(QStringLiteral("option.ini"), before);
    Frmproxy w(ini());
    EXPECT_FALSE(w.ChkProxy->isChecked()); // not a number: off
    w.show();
    tick(w.ChkProxy, true);
    typeInto(w.TxtProxyUrl, QStringLiteral("changed"));
    click(w.FlatBtnCancel);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // Compares whole bytes, so the section and key spelling, the invalid value and the CRLF
    // endings must all survive a cancel.
    EXPECT_EQ(pf.read(QStringLiteral("option.ini")), before);
}

} // namespace
