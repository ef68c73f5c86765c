#include "engine/files/RowStatementText.h"

#include <cctype>
#include <cstring>

namespace tw {
namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool IsWordByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '_' || c == '$' || byte >= 0x80;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

// The word at `at` upper-cased (empty when no word starts there), and where it ends.
std::string WordAt(std::string_view text, std::size_t at, std::size_t& end) {
    std::string word;
    end = at;
    while (end < text.size() && IsWordByte(text[end])) {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
        ++end;
    }
    return word;
}

// One past the quoted text that opens at `at` (its quote doubled inside, or escaped by a
// backslash where the session reads it so); npos when it does not close. Values make up most
// of a dump, so the search jumps from one quote or backslash to the next rather than reading
// every byte.
std::size_t QuotedEnd(std::string_view text, std::size_t at, bool backslashEscapes) {
    const char quote = text[at];
    const bool escapes = backslashEscapes && quote != '`';
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin + at + 1;
    const char* close = nullptr;  // the first quote at or after p, once looked for
    while (p < end) {
        // Kept across escapes, so that a value full of them is still read once.
        if (!close || close < p) {
            close = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(end - p)));
            if (!close) break;
        }
        const char* const slash =
            escapes ? static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(close - p))) : nullptr;
        if (slash) {
            p = slash + 2;
            continue;
        }
        if (close + 1 < end && close[1] == quote) {
            p = close + 2;
            continue;
        }
        return static_cast<std::size_t>(close - begin) + 1;
    }
    return std::string_view::npos;
}

// One past the parenthesized group that opens at `at`; npos when it does not close.
std::size_t GroupEnd(std::string_view text, std::size_t at, bool backslashEscapes) {
    int depth = 0;
    for (std::size_t i = at; i < text.size();) {
        const char c = text[i];
        if (c == '\'' || c == '"' || c == '`') {
            i = QuotedEnd(text, i, backslashEscapes);
            if (i == std::string_view::npos) return i;
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return i + 1;
        ++i;
    }
    return std::string_view::npos;
}

// Whether the text from `at` is "(...)" groups separated by commas, up to its end.
bool IsRowList(std::string_view text, std::size_t at, bool backslashEscapes) {
    for (;;) {
        at = SkipBlanks(text, at);
        if (at >= text.size() || text[at] != '(') return false;
        at = GroupEnd(text, at, backslashEscapes);
        if (at == std::string_view::npos) return false;
        at = SkipBlanks(text, at);
        if (at == text.size()) return true;
        if (text[at] != ',') return false;
        ++at;
    }
}

// An identifier at `at`, quoted with backquotes or bare; npos when none starts there.
std::size_t IdentifierAt(std::string_view text, std::size_t at, std::string& name) {
    name.clear();
    if (at < text.size() && text[at] == '`') {
        const std::size_t end = QuotedEnd(text, at, false);
        if (end == std::string_view::npos) return end;
        for (std::size_t i = at + 1; i + 1 < end; ++i) {
            name += text[i];
            if (text[i] == '`') ++i;  // a doubled backquote stands for one
        }
        return end;
    }
    std::size_t end = at;
    while (end < text.size() && IsWordByte(text[end])) ++end;
    if (end == at) return std::string_view::npos;
    name.assign(text.substr(at, end - at));
    return end;
}

}  // namespace

std::optional<std::string_view> RowListHead(std::string_view statement, bool backslashEscapes) {
    const std::size_t start = SkipBlanks(statement, 0);
    std::string_view text = statement.substr(start);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == ';')) text.remove_suffix(1);
    std::size_t end = 0;
    const std::string first = WordAt(text, 0, end);
    if (first != "INSERT" && first != "REPLACE") return std::nullopt;
    // The head holds names, a column list and keywords: the first VALUES word outside quotes
    // and parentheses ends it.
    int depth = 0;
    for (std::size_t at = end; at < text.size();) {
        const char c = text[at];
        if (c == '`' || c == '\'' || c == '"') {
            at = QuotedEnd(text, at, backslashEscapes);
            if (at == std::string_view::npos) return std::nullopt;
            continue;
        }
        if (!IsWordByte(c)) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            ++at;
            continue;
        }
        const std::string word = WordAt(text, at, end);
        if (depth == 0 && (word == "VALUES" || word == "VALUE")) {
            if (!IsRowList(text, end, backslashEscapes)) return std::nullopt;
            return statement.substr(start, end);
        }
        if (depth == 0 && (word == "SELECT" || word == "SET")) return std::nullopt;
        at = end;
    }
    return std::nullopt;
}

std::optional<RowTable> RowTableOf(std::string_view head) {
    std::size_t at = SkipBlanks(head, 0);
    // INSERT or REPLACE, its modifiers, then INTO.
    for (;;) {
        std::size_t end = 0;
        const std::string word = WordAt(head, at, end);
        if (word.empty()) return std::nullopt;
        at = SkipBlanks(head, end);
        if (word == "INTO") break;
    }
    RowTable table;
    std::string name;
    at = IdentifierAt(head, at, name);
    if (at == std::string_view::npos) return std::nullopt;
    if (at < head.size() && head[at] == '.') {
        table.Database = name;
        at = IdentifierAt(head, at + 1, name);
        if (at == std::string_view::npos) return std::nullopt;
    }
    table.Name = name;
    return table;
}

}  // namespace tw
