#include "engine/dump/TableValueEncoder.h"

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
bool IsDecimalType(enum_field_types type) {
    return type == MYSQL_TYPE_DECIMAL || type == MYSQL_TYPE_NEWDECIMAL;
}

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

CTableValueEncoder::CTableValueEncoder(MYSQL* handle, char enclosure, bool dumpBinaryColumns, std::string textCharset)
    : handle_(handle),
      enclosure_(enclosure),
      dumpBinaryColumns_(dumpBinaryColumns),
      textCharset_(std::move(textCharset)) {}

char CTableValueEncoder::ChooseEnclosure(const std::wstring& decodedSetting) {
    if (decodedSetting == L"'") return '\'';
    return '"';
}

void CTableValueEncoder::Append(std::string& out, const char* data, unsigned long length,
                                const MYSQL_FIELD& field) {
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
    if (handle_ != nullptr && HasAsciiTrailBytes(handle_->charset) && MayHideEscapableByte(data, length)) {
        AppendCharsetHex(out, data, length, handle_->charset->csname);
        return;
    }
    out += enclosure_;
    AppendEscaped(out, data, length);
    out += enclosure_;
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

void CTableValueEncoder::AppendHex(std::string& out, const char* data, unsigned long length,
                                   const MYSQL_FIELD& field) {
    AppendCharsetHex(out, data, length, field.charsetnr != kBinaryCharsetNumber ? textCharset_ : std::string());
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
