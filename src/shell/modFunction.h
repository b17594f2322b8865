#pragma once
#include <QString>

#include <optional>

class QWidget;

// The envelope kinds: 0 EMS, 1 C4, 2 C5, 3 ZL, 4 DL, 5 B6.
constexpr int EnvelopeKindCount = 6;
bool IsEnvelopeKind(int kind);
// "" for a kind outside 0..5.
QString EnvelopeCode(int kind);
QString EnvelopeName(int kind);
// The text of the main window's envelope box.
QString EnvelopeBoxText(int kind);
// The kind whose box text this is, or nullopt.
std::optional<int> EnvelopeKindOfBoxText(const QString& text);
// 18 for EMS, 8 for the standard kinds, 0 outside 0..5.
int EnvelopeFieldCount(int kind);

// The kind's files under the program folder; nullopt for a kind outside 0..5.
std::optional<QString> EnvelopeLayoutFile(int kind);   // ini/<code>.ini
std::optional<QString> EnvelopeDefaultFile(int kind);  // dbbackup/<code>.ini
std::optional<QString> EnvelopePictureFile(int kind);  // pic/<code>.jpg

// A sort caption to a column of table post; anything else gives "id".
QString FieldOfCaption(const QString& caption);
// Cuts s before its first NUL (in place) and returns it.
QString TrimNull(QString& s);
// True when folder holds a file of that name ("." and ".." never match).
bool FileInFolder(const QString& folder, const QString& name);
// The folder picker; "" when cancelled.
QString BrowseFolder(QWidget* owner, const QString& prompt, const QString& initialFolder = QString());
