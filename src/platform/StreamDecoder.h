#pragma once
#include <QString>

#include <string>
#include <string_view>

// Turns an XML document into UTF-8 a piece at a time, whatever encoding it is written in: told
// by a byte-order mark, by the first bytes of UTF-16 without one, or else by the encoding its XML
// declaration names at the very start. UTF-8 passes through as it is, never copied; UTF-16 and
// the encodings iconv knows are converted, holding back a character cut at the end of a piece.
// Bytes not valid in the encoding, an encoding iconv does not know and a document that ends
// inside a character are errors, never read as something else.
class StreamDecoder {
public:
    StreamDecoder() = default;
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // The longest XML declaration looked at; one not closed within it is an error.
    static constexpr size_t MaxDeclaration = 1024;

    // Takes the next piece of the document; false when it cannot be read, error() telling why.
    // output() then holds the UTF-8 of what was taken, good until the next call: for UTF-8 the
    // piece itself, and nothing while the start is still too short to tell the encoding.
    bool feed(const char* data, qsizetype size)
    {
        if (m_pass) {
            m_out = std::string_view(data, static_cast<size_t>(size));
            return true;
        }
        return take(data, static_cast<size_t>(size), false);
    }
    // No more pieces: output() holds what was held back. False when the document ends inside a
    // character or inside the start that tells its encoding.
    bool finish() { return take(nullptr, 0, true); }
    std::string_view output() const { return m_out; }

    // The encoding as the document gives it ("UTF-8" when it names none); "" until known.
    QString encoding() const { return m_encoding; }
    QString error() const { return m_error; }

private:
    enum class Start { More, Pass, Convert, Bad };
    bool take(const char* data, size_t size, bool final);
    Start look(std::string_view head, bool final);
    Start open(const char* codec, std::string_view declaration);
    bool convert(std::string_view in);
    bool run(const char*& in, size_t& left, bool* cut);
    bool fail(const QString& why);

    bool m_pass = false; // UTF-8: pieces go out as they come
    bool m_known = false; // the encoding is told
    bool m_failed = false;
    void* m_codec = nullptr; // iconv_t, to UTF-8
    size_t m_skip = 0; // the byte-order mark of UTF-16
    std::string m_head; // the start, while it is too short to tell the encoding
    std::string m_cut; // a character begun at the end of the last piece
    std::string m_buf; // the UTF-8 of the last piece, its first m_used bytes
    size_t m_used = 0;
    qint64 m_at = 0; // bytes of the document converted, for the errors
    std::string_view m_out;
    QString m_encoding;
    QString m_error;
};
