#include "engine/dump/tables/TableValueEncoder.h"

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string_view>
#include <utility>

namespace tw {
namespace {

// The character-set number of binary strings, BLOBs and BIT values.
constexpr unsigned kBinaryCharsetNumber = 63;

bool IsBinaryDumpType(enum_field_types type) {
    switch (type) {
        case MYSQL_TYPE_BIT:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_TINY_BLOB:
            return true;
        default:
            return false;
    }
}

// Servers since 5.0 send exact decimals as NEWDECIMAL; both are written between enclosures.
bool IsDecimalType(enum_field_types type) { return type == MYSQL_TYPE_DECIMAL || type == MYSQL_TYPE_NEWDECIMAL; }

// The backslash escapes the client library writes, by byte (0: the byte passes unchanged).
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> table{};
    table[0] = '0';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\\'] = '\\';
    table['\''] = '\'';
    table['"'] = '"';
    table['\032'] = 'Z';
    return table;
}();

// Whether no byte of a multibyte character of `charset` is an ASCII byte, so that escaping
// byte by byte gives what the library gives. In sjis, big5, gbk, cp932 and the like a second
// byte may be a backslash or a quote, and only the library knows where characters begin.
bool CharsetEscapesByteWise(const MARIADB_CHARSET_INFO* charset) {
    if (charset == nullptr || charset->csname == nullptr) return false;
    if (charset->char_maxlen <= 1) return true;
    const std::string_view name = charset->csname;
    return name == "utf8" || name == "utf8mb3" || name == "utf8mb4";
}

// Whether `charset` has multibyte characters whose later bytes may be ASCII (sjis, cp932, big5,
// gbk and the like).
bool HasAsciiTrailBytes(const MARIADB_CHARSET_INFO* charset) {
    return charset != nullptr && charset->csname != nullptr && charset->char_maxlen > 1 &&
           !CharsetEscapesByteWise(charset);
}

// Whether a value may hold a multibyte character with an escapable trail byte. A reader that
// does not know the character set (the stock client reading a file, say) takes such a byte for
// a backslash or a quote of its own, so the value cannot go between quotes safely.
bool MayHideEscapableByte(const char* data, unsigned long length) {
    bool high = false;
    bool escapable = false;
    for (unsigned long i = 0; i < length && !(high && escapable); ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        high = high || byte >= 0x80;
        escapable = escapable || kEscapes[byte] != 0;
    }
    return high && escapable;
}

// The first byte from `p` on that takes an escape, or `end`. Values are mostly clean text, so
// sixteen bytes are tested at once where the processor allows.
const char* NextEscapable(const char* p, const char* const end) {
#ifdef __SSE2__
    const __m128i nul = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i quote = _mm_set1_epi8('\'');
    const __m128i doubleQuote = _mm_set1_epi8('"');
    const __m128i control = _mm_set1_epi8('\032');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, lineFeed)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, backslash))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, doubleQuote)),
                         _mm_cmpeq_epi8(bytes, control)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && kEscapes[static_cast<unsigned char>(*p)] == 0) ++p;
    return p;
}

// "utf8" is the older name of utf8mb3.
std::string_view CanonicalName(std::string_view name) { return name == "utf8" ? std::string_view("utf8mb3") : name; }

// The name a value's introducer gives a set: "utf8" for utf8mb3, which servers before that
// name know as well.
std::string IntroducerName(std::string_view name) {
    return std::string(CanonicalName(name) == "utf8mb3" ? std::string_view("utf8") : name);
}

bool IsUtf8Name(std::string_view name) { return name == "utf8mb3" || name == "utf8mb4"; }

// The character set of a number, or null when the library does not know it.
const MARIADB_CHARSET_INFO* KnownCharset(unsigned number) {
    const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(number);
    return charset != nullptr && charset->csname != nullptr ? charset : nullptr;
}

// The code points of latin1's upper half as the server converts them (its latin1 is cp1252,
// with the five bytes cp1252 leaves out kept as the C1 controls), so that a latin1 value
// becomes exactly the UTF-8 the server itself would send and converts back to the same bytes.
constexpr std::array<char16_t, 32> kLatin1High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendLatin1AsUtf8(std::string& out, const char* data, unsigned long length) {
    for (unsigned long i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            continue;
        }
        const char16_t point = byte < 0xA0 ? kLatin1High[byte - 0x80] : static_cast<char16_t>(byte);
        if (point < 0x800) {
            out += static_cast<char>(0xC0 | (point >> 6));
        } else {
            out += static_cast<char>(0xE0 | (point >> 12));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

void AppendEscapedBytes(std::string& out, const char* data, unsigned long length) {
    const char* const end = data + length;
    for (const char* run = data;;) {
        const char* const escapable = NextEscapable(run, end);
        out.append(run, escapable);
        if (escapable == end) return;
        out += '\\';
        out += kEscapes[static_cast<unsigned char>(*escapable)];
        run = escapable + 1;
    }
}

}  // namespace

bool CTableValueEncoder::EscapesByteWise(MYSQL* handle) {
    return handle != nullptr && (handle->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0 &&
           CharsetEscapesByteWise(handle->charset);
}

CTableValueEncoder::CTableValueEncoder(MYSQL* handle, char enclosure, bool dumpBinaryColumns)
    : handle_(handle), enclosure_(enclosure), dumpBinaryColumns_(dumpBinaryColumns) {}

char CTableValueEncoder::ChooseEnclosure(const std::wstring& decodedSetting) {
    if (decodedSetting == L"'") return '\'';
    return '"';
}

void CTableValueEncoder::Append(std::string& out, const char* data, unsigned long length, const MYSQL_FIELD& field) {
    if (data == nullptr) {
        out += "NULL";
        return;
    }
    // Emptiness goes by the length, so a value that begins with a NUL byte keeps all its bytes.
    if (length == 0) {
        out += enclosure_;
        out += enclosure_;
        return;
    }
    if ((field.flags & NUM_FLAG) != 0) {
        if (IsDecimalType(field.type)) {
            out += enclosure_;
            out.append(data, length);
            out += enclosure_;
        } else {
            out.append(data, length);
        }
        return;
    }
    if (dumpBinaryColumns_ && IsBinaryDumpType(field.type)) {
        AppendHex(out, data, length, field);
        return;
    }
    // A column of another character set arrives with its own bytes: written as hexadecimal
    // under its set's name, it keeps every byte, which no conversion through the connection's
    // set promises. latin1 alone converts to UTF-8 and back exactly, and stays readable.
    if (handle_ != nullptr && handle_->charset != nullptr && field.charsetnr != kBinaryCharsetNumber) {
        const CharsetForm& form = FormOf(field.charsetnr);
        if (form.Kind == Form::Hex) {
            AppendCharsetHex(out, data, length, form.Name);
            return;
        }
        if (form.Kind == Form::Latin1AsUtf8) {
            converted_.clear();
            AppendLatin1AsUtf8(converted_, data, length);
            data = converted_.data();
            length = static_cast<unsigned long>(converted_.size());
        }
    }
    if (handle_ != nullptr && HasAsciiTrailBytes(handle_->charset) && MayHideEscapableByte(data, length)) {
        AppendCharsetHex(out, data, length, handle_->charset->csname);
        return;
    }
    out += enclosure_;
    AppendEscaped(out, data, length);
    out += enclosure_;
}

const CTableValueEncoder::CharsetForm& CTableValueEncoder::FormOf(unsigned charsetNumber) {
    const MARIADB_CHARSET_INFO* connection = handle_->charset;
    for (const CharsetForm& form : forms_)
        if (form.Number == charsetNumber && form.Connection == connection) return form;
    CharsetForm form{charsetNumber, connection, Form::Hex, {}};
    const MARIADB_CHARSET_INFO* column = KnownCharset(charsetNumber);
    if (column != nullptr && connection->csname != nullptr) {
        form.Name = IntroducerName(column->csname);
        const std::string_view columnName = CanonicalName(column->csname);
        const std::string_view connectionName = CanonicalName(connection->csname);
        // utf8mb3 and ASCII text is utf8mb4 text as it stands.
        if (columnName == connectionName || columnName == "ascii" ||
            (columnName == "utf8mb3" && connectionName == "utf8mb4"))
            form.Kind = Form::Text;
        else if (columnName == "latin1" && IsUtf8Name(connectionName))
            form.Kind = Form::Latin1AsUtf8;
    }
    forms_.push_back(std::move(form));
    return forms_.back();
}

void CTableValueEncoder::AppendEscaped(std::string& out, const char* data, unsigned long length) {
    // The connection's character set and mode can change between rows (SET NAMES, sql_mode),
    // so they are looked at for every value; both are fields of the handle.
    if (EscapesByteWise(handle_)) {
        AppendEscapedBytes(out, data, length);
        return;
    }
    scratch_.resize(static_cast<std::size_t>(length) * 2 + 1);
    unsigned long written = static_cast<unsigned long>(-1);
    if (handle_ != nullptr) written = mysql_real_escape_string(handle_, scratch_.data(), data, length);
    // The library answers -1 when it cannot escape for the connection's character set.
    if (written > scratch_.size()) written = mysql_escape_string(scratch_.data(), data, length);
    out.append(scratch_.data(), written);
}

void CTableValueEncoder::AppendHex(std::string& out, const char* data, unsigned long length, const MYSQL_FIELD& field) {
    // The bytes are the column's own: its set names them, and a set the library does not know
    // leaves them bare, which the column takes as they are.
    const MARIADB_CHARSET_INFO* charset =
        field.charsetnr != kBinaryCharsetNumber ? KnownCharset(field.charsetnr) : nullptr;
    AppendCharsetHex(out, data, length, charset != nullptr ? IntroducerName(charset->csname) : std::string());
}

void CTableValueEncoder::AppendCharsetHex(std::string& out, const char* data, unsigned long length,
                                          const std::string& charset) {
    scratch_.resize(static_cast<std::size_t>(length) * 2 + 1);
    const unsigned long written = mysql_hex_string(scratch_.data(), data, length);
    if (!charset.empty()) out += "_" + charset + " ";
    out += "0x";
    out.append(scratch_.data(), written);
}

}  // namespace tw
