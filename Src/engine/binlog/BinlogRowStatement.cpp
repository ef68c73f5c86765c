/*
 * Writes and reads the text of BINLOG statements and edits the raw events inside them. A statement
 * is built from a names comment of backquoted `db`.`table` pairs and the events as Base64 lines.
 * It is read back by skipping leading blanks and dash comments, checking the keyword, reading the
 * optional comment and taking the quoted literal. The event helpers read or rewrite little-endian
 * header fields: a rows event's flags after its table id, the size field, and a trailing CRC32
 * that SealEvent recomputes after every change. SplitEvents cuts concatenated events by their own
 * size fields.
 */
#include "engine/binlog/BinlogRowStatement.h"

#include <zlib.h>

#include "engine/binlog/BinlogValueText.h"
#include "engine/text/SqlComments.h"
#include "kit/text/Base64.h"

namespace tw {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Overwrites `count` bytes at `at`, least significant first, so `out` must already hold them.
// Example: 0x0102 with a count of 2 writes 0x02 and then 0x01.
void WriteLittleEndian(std::string& out, size_t at, uint64_t value, size_t count) {
    for (size_t i = 0; i < count; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The text after blanks and comments that run to the line end.
std::string_view SkipLeadingComments(std::string_view text) {
    // Repeats, stripping blanks and then a dash comment, until StripDashComments reports nothing
    // at the start (0).
    for (;;) {
        size_t i = 0;
        while (i < text.size() && IsBlank(text[i])) ++i;
        text.remove_prefix(i);
        const size_t end = StripDashComments(text, 0);
        if (end == 0) return text;
        text.remove_prefix(end);
    }
}

bool StartsWithWordNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    if (text.size() == word.size()) return true;
    const char next = text[word.size()];
    return IsBlank(next) || next == '/' || next == '\'' || next == '@';
}

// Example: a`b becomes `a``b`.
void AppendQuotedName(std::string& out, const std::string& name) {
    out += '`';
    for (const char c : name) {
        if (c == '`') out += '`';
        out += c;
    }
    out += '`';
}

// One backquoted name at `at` (doubled backquotes inside); false when there is none.
bool ReadQuotedName(std::string_view text, size_t& at, std::string& name) {
    if (at >= text.size() || text[at] != '`') return false;
    name.clear();
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] != '`') {
            name += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '`') {
            name += '`';
            ++i;
            continue;
        }
        at = i + 1;
        return true;
    }
    // An unclosed name returns false and leaves `at` unchanged.
    return false;
}

// Reads `db`.`t` pairs separated by blanks and optional commas. On a malformed entry it returns
// false, with the pairs read so far still in `tables`.
bool ReadNames(std::string_view comment, std::vector<BinlogTableName>& tables) {
    size_t at = 0;
    const auto skip = [&] {
        while (at < comment.size() && IsBlank(comment[at])) ++at;
    };
    skip();
    while (at < comment.size()) {
        BinlogTableName name;
        if (!ReadQuotedName(comment, at, name.Database) || at >= comment.size() || comment[at] != '.') return false;
        ++at;
        if (!ReadQuotedName(comment, at, name.Table)) return false;
        tables.push_back(std::move(name));
        skip();
        if (at < comment.size() && comment[at] == ',') {
            ++at;
            skip();
        }
    }
    return true;
}

}  // namespace

std::string BinlogNamesComment(const std::vector<BinlogTableName>& tables) {
    std::string names;
    for (const BinlogTableName& table : tables) {
        for (const std::string* name : {&table.Database, &table.Table}) {
            if (name->find("*/") != std::string::npos || name->find_first_of("\r\n") != std::string::npos) return {};
        }
        if (!names.empty()) names += ',';
        AppendQuotedName(names, table.Database);
        names += '.';
        AppendQuotedName(names, table.Table);
    }
    return names.empty() ? std::string() : "/* " + names + " */";
}

void AppendBinlogStatement(std::string& out, const std::string& names, const std::string& events) {
    out += "BINLOG ";
    if (!names.empty()) out += names + " ";
    // The literal opens with a quote and a newline, so every Base64 line begins on a line of its
    // own.
    out += "'\n";
    AppendBase64Lines(out, events);
    out += "'";
}

std::string BuildBinlogStatement(const std::string& names, const std::string& events) {
    std::string statement;
    AppendBinlogStatement(statement, names, events);
    return statement;
}

bool IsBinlogStatement(std::string_view statement) {
    return StartsWithWordNoCase(SkipLeadingComments(statement), "BINLOG");
}

bool ReadBinlogStatement(std::string_view statement, BinlogStatementParts& parts) {
    parts = {};
    std::string_view text = SkipLeadingComments(statement);
    if (!StartsWithWordNoCase(text, "BINLOG")) return false;
    // 6 is the length of "BINLOG".
    text.remove_prefix(6);
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    // The comment is optional. An unclosed comment rejects the statement, but unreadable names
    // only leave HasNames false with no tables.
    if (text.substr(at).starts_with("/*")) {
        const size_t end = text.find("*/", at + 2);
        if (end == std::string_view::npos) return false;
        parts.HasNames = ReadNames(text.substr(at + 2, end - at - 2), parts.Tables);
        if (!parts.HasNames) parts.Tables.clear();
        at = end + 2;
        while (at < text.size() && IsBlank(text[at])) ++at;
    }
    if (at >= text.size() || text[at] != '\'') return false;
    // Base64 holds no quote, so the first quote after the opening one closes the literal.
    const size_t close = text.find('\'', at + 1);
    if (close == std::string_view::npos) return false;
    parts.Base64 = text.substr(at + 1, close - at - 1);
    return true;
}

uint64_t EventTableId(const unsigned char* event, size_t headerLength, size_t idBytes) {
    return ReadLittleEndian(event + headerLength, idBytes);
}

uint16_t RowsEventFlags(const std::string& event, size_t headerLength, size_t idBytes) {
    // A rows event too short to hold the flags reads as 0.
    if (event.size() < headerLength + idBytes + 2) return 0;
    return static_cast<uint16_t>(
        ReadLittleEndian(reinterpret_cast<const unsigned char*>(event.data()) + headerLength + idBytes, 2));
}

void SetRowsEventFlags(std::string& event, size_t headerLength, size_t idBytes, uint16_t flags, bool checksum) {
    if (event.size() < headerLength + idBytes + 2) return;
    WriteLittleEndian(event, headerLength + idBytes, flags, 2);
    // The checksum covers the flags, so the event is sealed again after the write.
    SealEvent(event, checksum);
}

void SealEvent(std::string& event, bool checksum) {
    if (event.size() < kBinlogSizeOffset + 4) return;
    // The size is written first because the checksum covers the header that holds it.
    WriteLittleEndian(event, kBinlogSizeOffset, event.size(), 4);
    if (!checksum || event.size() < kBinlogChecksumBytes) return;
    const size_t covered = event.size() - kBinlogChecksumBytes;
    const uLong sum = crc32(0L, reinterpret_cast<const Bytef*>(event.data()), static_cast<uInt>(covered));
    WriteLittleEndian(event, covered, sum, kBinlogChecksumBytes);
}

// Every view points into `bytes`, and empty input gives true with no events.
bool SplitEvents(std::string_view bytes, std::vector<std::string_view>& events, size_t headerLength) {
    events.clear();
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kBinlogSizeOffset + 4) return false;
        const uint64_t size =
            ReadLittleEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + at + kBinlogSizeOffset, 4);
        // A size below the header length or running past the remaining bytes stops the split.
        if (size < headerLength || size > bytes.size() - at) return false;
        events.push_back(bytes.substr(at, static_cast<size_t>(size)));
        at += static_cast<size_t>(size);
    }
    return true;
}

}  // namespace tw
