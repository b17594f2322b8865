#pragma once
#include <QLineEdit>
#include <QString>

// What stays of a box's text when typing replaces its selection.
inline QString textBesideSelection(const QLineEdit& box)
{
    QString text = box.text();
    if (box.hasSelectedText())
        text.remove(box.selectionStart(), box.selectedText().size());
    return text;
}

// The characters of `typed` that a millimetre box takes after `current`: digits and "-", and
// one "." while the box holds none.
inline QString millimetreCharacters(const QString& current, const QString& typed)
{
    QString out;
    bool point = current.contains(QLatin1Char('.'));
    for (const QChar c : typed) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')) {
            out += c;
        } else if (c == QLatin1Char('.') && !point) {
            out += c;
            point = true;
        }
    }
    return out;
}
