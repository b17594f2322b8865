/*
 * Checks that Escape leaves the about window and the envelope comparison window shown, and that
 * clicking each one's OK button, found by object name, hides it.
 */
#include <gtest/gtest.h>

#include "UserInput.h"
#include "controls/FlatButton.h"
#include "windows/FrmAbout.h"
#include "windows/FrmOldEnvelope.h"

#include <QTest>

namespace {
template <typename W>
void checkEscapeKeepsItOpenAndOkCloses(const char* okName)
{
    W w;
    w.show();
    QVERIFY2(QTest::qWaitForWindowExposed(&w), "window shown");
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible()) << "Esc closed a dialog that has no cancel button";
    // The template keyword is needed because findChild is called on an object whose type depends
    // on W.
    auto* ok = w.template findChild<FlatButton*>(QString::fromLatin1(okName));
    ASSERT_NE(ok, nullptr);
    click(ok);
    EXPECT_FALSE(w.isVisible());
}
} // namespace

TEST(InfoDialogTest, EscDoesNotCloseTheAboutAndComparisonWindows)
{
    checkEscapeKeepsItOpenAndOkCloses<FrmAbout>("ctBtnOK");
    checkEscapeKeepsItOpenAndOkCloses<FrmOldEnvelope>("CmdOK");
}
