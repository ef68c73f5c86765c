// How one column value of a row is written into a VALUES list. The server's bytes pass
// unchanged: text is escaped for the connection's character set exactly as the client library
// escapes it, so no byte can end the literal early, and binary output is hexadecimal. In a
// character set whose trail bytes may be a backslash or a quote, a value that could hold such a
// byte is written as hexadecimal with its character set named, so that a reader unaware of
// the set cannot take the byte for its own. The rows may be read without conversion: a value
// of a column whose character set is not the connection's is written as hexadecimal under its
// own set's name (latin1, which converts exactly, as UTF-8 text).
#pragma once

#include <mysql.h>

#include <string>
#include <vector>

namespace tw {

class CTableValueEncoder {
public:
    // `handle` escapes for its connection's character set; without one (tests) the escaping
    // assumes a single-byte character set. `enclosure` must be ' or ", the two delimiters the
    // escaping protects. Hexadecimal text values name their column's character set, so that
    // they are converted into the column's set on replay.
    CTableValueEncoder(MYSQL* handle, char enclosure, bool dumpBinaryColumns);

    // Appends the value (null `data`: SQL NULL) of a column described by `field`.
    void Append(std::string& out, const char* data, unsigned long length, const MYSQL_FIELD& field);

    // The enclosure a dump may use for its INSERT values: ' or " as set, the double quote for
    // anything else, since no other character delimits an SQL string.
    static char ChooseEnclosure(const std::wstring& decodedSetting);

    // Whether values for `handle` are escaped here byte by byte rather than by the library:
    // backslash escapes on and a character set whose multibyte characters hold no ASCII byte.
    static bool EscapesByteWise(MYSQL* handle);

private:
    // How values of a column's character set are written over the connection's set.
    enum class Form { Text, Latin1AsUtf8, Hex };
    struct CharsetForm {
        unsigned Number;
        const MARIADB_CHARSET_INFO* Connection;
        Form Kind;
        std::string Name;  // the column's set, for the hexadecimal's introducer
    };
    // Looked up once per character set (and connection set) of a dump's columns.
    const CharsetForm& FormOf(unsigned charsetNumber);
    void AppendEscaped(std::string& out, const char* data, unsigned long length);
    void AppendHex(std::string& out, const char* data, unsigned long length, const MYSQL_FIELD& field);
    // 0x and the bytes in hexadecimal, after the introducer of `charset` unless it is empty.
    void AppendCharsetHex(std::string& out, const char* data, unsigned long length, const std::string& charset);

    MYSQL* handle_;
    char enclosure_;
    bool dumpBinaryColumns_;
    std::string scratch_;
    std::string converted_;
    std::vector<CharsetForm> forms_;
};

}  // namespace tw
