#pragma once
#include <QString>

class QWidget;

// Copies files the safe way: to a temporary name beside the target, then renamed over it.
namespace FileOps {
enum class CopyResult { Done, Declined, Failed };
enum class Overwrite { Silent, Ask };

// Copies src to the file dst. With Ask and an existing dst, a question goes through the
// dialogs interface (Yes/No); No gives Declined. Missing folders of dst are created.
CopyResult copyFile(const QString& src, const QString& dst, Overwrite mode = Overwrite::Silent,
                    QWidget* parent = nullptr);
// Writes bytes to the file dst atomically.
bool writeFileAtomic(const QString& dst, const QByteArray& bytes);
// The question asked before a file is replaced.
QString overwriteQuestion(const QString& dst);
}
