#include "engine/text/SqlTokenReader.h"

#include "core/text/NoCase.h"

namespace tw {

namespace {

bool IsBlank(unsigned char c) { return c <= ' '; }

// Bytes of an unquoted identifier or keyword; bytes above 0x7F belong to multi-byte names.
bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `mode` (a comma-separated sql_mode value) holds `name`.
bool HasMode(std::string_view mode, std::string_view name) {
    while (!mode.empty()) {
        const std::size_t comma = mode.find(',');
        if (tw::EqualsNoCaseNarrow(mode.substr(0, comma), name)) return true;
        if (comma == std::string_view::npos) break;
        mode.remove_prefix(comma + 1);
    }
    return false;
}

// The end of a comment whose text starts at `at` (after its "/*"): after the first "*/",
// where `nested` more "/* ... */" inside may come first, as the server allows one inside a
// skipped executable comment. The text's end when it is never closed.
std::size_t CommentEnd(std::string_view text, std::size_t at, int nested) {
    while (at < text.size()) {
        if (nested > 0 && text.compare(at, 2, "/*") == 0) {
            at = CommentEnd(text, at + 2, nested - 1);
            continue;
        }
        if (text.compare(at, 2, "*/") == 0) return at + 2;
        ++at;
    }
    return text.size();
}

}  // namespace

bool SqlToken::SameWordNoCase(std::string_view word) const {
    return tw::EqualsNoCaseNarrow(std::string_view(text), word);
}

SqlReading ReadingOfSession(std::string_view sqlMode, std::string_view characterSet, const SqlReading& server) {
    SqlReading reading = server;
    reading.backslashInCharacters = false;
    for (const std::string_view name : {"big5", "cp932", "gbk", "sjis", "gb18030"})
        reading.backslashInCharacters = reading.backslashInCharacters || tw::EqualsNoCaseNarrow(characterSet, name);
    reading.backslashEscapes = !HasMode(sqlMode, "NO_BACKSLASH_ESCAPES");
    reading.oracle = HasMode(sqlMode, "ORACLE");
    reading.ansiQuotes = HasMode(sqlMode, "ANSI_QUOTES") || HasMode(sqlMode, "ANSI") || reading.oracle;
    return reading;
}

VersionComment StripVersionComments(std::string_view text, std::size_t at, const SqlReading& reading) {
    const std::string_view rest = text.substr(at);
    const bool maria = rest.starts_with("/*M!");
    if (!maria && !rest.starts_with("/*!")) return {at, false};
    // MySQL reads "/*M!" as a plain comment.
    if (maria && reading.version != 0 && !reading.mariaDb) return {CommentEnd(text, at + 2, 0), false};
    std::size_t next = at + (maria ? 4 : 3);
    std::size_t digits = 0;
    while (next + digits < text.size() && digits < 6 && IsDigit(text[next + digits])) ++digits;
    // Fewer than five digits: no version, the content is code. MySQL reads five at most.
    if (digits < 5) return {next, true};
    if (!reading.mariaDb) digits = 5;
    unsigned long version = 0;
    for (std::size_t i = 0; i < digits; ++i) version = version * 10 + static_cast<unsigned long>(text[next + i] - '0');
    bool code = reading.version == 0 || version <= reading.version;
    // MariaDB leaves the versions of MySQL 5.7 and later to MySQL, unless marked as its own.
    if (reading.version != 0 && reading.mariaDb && !maria && version >= 50700 && version <= 99999) code = false;
    if (code) return {next + digits, true};
    return {CommentEnd(text, next + digits, 1), false};
}

void SqlTokenReader::SkipBlanksAndComments() {
    const std::string_view t = text_;
    while (pos_ < t.size()) {
        const std::string_view rest = t.substr(pos_);
        if (IsBlank(static_cast<unsigned char>(rest[0]))) {
            ++pos_;
        } else if (inCode_ && rest.starts_with("*/")) {
            // The end of the executable comment whose content was read as code.
            inCode_ = false;
            pos_ += 2;
        } else if (const VersionComment comment = StripVersionComments(t, pos_, reading_); comment.next != pos_) {
            inCode_ = inCode_ || comment.opened;
            pos_ = comment.next;
        } else if (rest.starts_with("/*")) {
            pos_ = CommentEnd(t, pos_ + 2, 0);
        } else if (const std::size_t end = StripDashComments(t, pos_); end != pos_) {
            pos_ = end;
        } else {
            return;
        }
    }
}

void SqlTokenReader::ReadQuoted(SqlToken& token, char quote, bool escapes) {
    const std::string_view t = text_;
    const size_t start = pos_++;
    while (pos_ < t.size()) {
        if (escapes && t[pos_] == '\\') {
            pos_ += 2;
        } else if (t[pos_] == quote) {
            ++pos_;
            if (pos_ < t.size() && t[pos_] == quote) {
                ++pos_;
                continue;
            }
            break;
        } else {
            ++pos_;
        }
    }
    if (pos_ > t.size()) pos_ = t.size();
    token.text.assign(t.substr(start, pos_ - start));
}

SqlToken SqlTokenReader::Next() {
    SkipBlanksAndComments();
    SqlToken token;
    const std::string_view t = text_;
    if (pos_ >= t.size()) return token;
    pastSemicolon_ = pastSemicolon_ || semicolon_;
    const char c = t[pos_];
    semicolon_ = semicolon_ || c == ';';
    if (c == '`' || (c == '"' && reading_.ansiQuotes)) {
        // A quoted name: no escapes but the doubled quote.
        token.kind = SqlTokenKind::QuotedName;
        ReadQuoted(token, c, false);
        std::string name;
        const std::string_view quoted = token.text;
        for (std::size_t i = 1; i < quoted.size(); ++i) {
            if (quoted[i] == c && (i + 1 == quoted.size() || quoted[++i] != c)) break;
            name += quoted[i];
        }
        token.text = std::move(name);
    } else if (c == '\'' || c == '"') {
        token.kind = SqlTokenKind::String;
        ReadQuoted(token, c, reading_.backslashEscapes);
    } else if (IsWordByte(static_cast<unsigned char>(c))) {
        token.kind = SqlTokenKind::Word;
        const size_t start = pos_;
        while (pos_ < t.size() && IsWordByte(static_cast<unsigned char>(t[pos_]))) ++pos_;
        token.text.assign(t.substr(start, pos_ - start));
    } else {
        token.kind = SqlTokenKind::Punct;
        token.text.assign(1, c);
        ++pos_;
    }
    return token;
}

SqlToken SqlTokenReader::Peek() {
    const size_t saved = pos_;
    const bool inCode = inCode_;
    const bool semicolon = semicolon_;
    SqlToken token = Next();
    pos_ = saved;
    inCode_ = inCode;
    semicolon_ = semicolon;
    return token;
}

}  // namespace tw
