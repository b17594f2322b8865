/*
 * Supplies the fixed descriptions for run-time error numbers and the source text errors carry.
 * raise looks up the text through standardText before throwing, so its description always matches
 * its number.
 */
#include "RuntimeError.h"

#include <QCoreApplication>

QString RuntimeError::standardText(long number)
{
    // Any number not listed, including class errors built on kObjectError, gets the generic
    // application-defined text.
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 9: return QStringLiteral("Subscript out of range");
    case 13: return QStringLiteral("Type mismatch");
    case 380: return QStringLiteral("Invalid property value");
    case 424: return QStringLiteral("Object required");
    case 457: return QStringLiteral("This key is already associated with an element of this collection");
    case 481: return QStringLiteral("Invalid picture");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

void RuntimeError::raise(long number, const QString& source)
{
    throw RuntimeError(number, source, standardText(number));
}

QString errorSource(const QString& what)
{
    QString exe = QCoreApplication::applicationName();
    // Without an application name a fixed name is used, so the source never begins with ".".
    if (exe.isEmpty())
        exe = QStringLiteral("envprint");
    return exe + QLatin1Char('.') + what;
}
