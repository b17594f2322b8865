/*
 * Starts the tests with Qt set to the offscreen platform unless one is already chosen, a
 * QApplication running and font substitution installed.
 */
#include <gtest/gtest.h>

#include "platform/FontSubstitution.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("envprint"));
    FontSubstitution::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
