#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a program to its end (30 s at most) and returns what it printed; empty when it did not end.
inline QString runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
