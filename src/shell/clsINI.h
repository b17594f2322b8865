#pragma once
#include "platform/ProfileFile.h"

#include <QList>
#include <QString>

// The settings-file class: one instance per program reads and writes option.ini, the layout
// files and the .snf exchange files. Neither method raises.
class clsINI {
public:
    // Stored only; every call names its file.
    QString INIFile;

    // Writes the first 128 characters of value; true on success.
    bool WriteIni(const QString& section, const QString& key, const QString& value, const QString& fileName) const;
    // Many keys of one file in one write, each as WriteIni would write it; true on success.
    bool WriteIniMany(QList<ProfileFile::Entry> entries, const QString& fileName) const;
    // At most 127 GBK bytes of the stored value, trimmed of blanks; "" for anything missing.
    QString ReadIni(const QString& section, const QString& key, const QString& fileName) const;

    // A numeric setting: the value read as a number, or def when missing or not a number.
    int ReadInt(const QString& section, const QString& key, const QString& fileName, int def) const;
    double ReadDouble(const QString& section, const QString& key, const QString& fileName, double def) const;
};

// The full path of option.ini in the program folder.
QString OptionIniPath();
