#pragma once
#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// A small pull reader of UTF-8 XML fed a piece at a time, for the large parts of a workbook:
// elements, attributes and text, with the checks that keep a damaged part from being taken for
// a whole one (tags that do not match, bad entities or names, one root). Names are given without
// their prefix. Document types are refused, so no entity can grow the text. Markup that goes on
// into the next piece is searched on from where the last search stopped, and an entity is held
// back only while it can still end, so each byte is looked at about once.
class XmlScanner {
public:
    enum class Token {
        More,  // needs the next piece (or finish())
        Start, // a start tag; an empty element gives Start and then End
        End,
        Text,  // text, perhaps in several pieces
        Done,  // the root element has ended
        Error,
    };

    void feed(const char* data, qsizetype size);
    // No more pieces will come.
    void finish() { m_final = true; }
    Token next();

    // Of the last Start or End.
    std::string_view name() const { return m_name; }
    // Of the last Start: the value of an attribute by its name without prefix; found tells
    // whether the tag has it.
    std::string_view attribute(std::string_view name, bool* found = nullptr) const;
    // The same, of an attribute written with a prefix ("r:id" for "id"); "" when there is none.
    std::string_view prefixedAttribute(std::string_view name) const;
    // Of the last Text.
    std::string_view text() const { return m_text; }

    QString errorString() const { return m_error; }
    qint64 line() const { return m_line; }

private:
    Token fail(const char* why);
    Token tag();
    bool decode(std::string_view raw, std::string& out);
    void compact();
    void advance(size_t n);

    std::string m_buf;
    size_t m_pos = 0;
    // Of the markup at m_pos not yet whole: how far it was searched, and the quote open there.
    size_t m_searched = 0;
    char m_quote = 0;
    bool m_final = false;
    bool m_bomChecked = false;
    bool m_rootSeen = false;
    bool m_done = false;
    bool m_pendingEnd = false; // the End of an empty element is due
    std::vector<std::string> m_open;
    std::string_view m_name;
    std::string m_nameStore;
    std::string m_text;
    struct Attr {
        size_t nameAt, nameLength, valueAt, valueLength;
    };
    std::vector<Attr> m_attrs;
    std::string m_attrStore;
    QString m_error;
    qint64 m_line = 1;
};
