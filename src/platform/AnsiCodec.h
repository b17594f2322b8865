#pragma once
#include <QByteArray>
#include <QString>

// The system ANSI code page of the original platform (936): GBK, through iconv.
namespace AnsiCodec {
QByteArray fromUnicode(const QString& text);
QString toUnicode(const QByteArray& bytes);
// Cuts GBK bytes to at most maxBytes without splitting a double-byte character.
QByteArray truncate(const QByteArray& gbk, int maxBytes);
}
