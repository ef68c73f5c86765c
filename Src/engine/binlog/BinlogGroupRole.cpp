/*
 * Decides, for one raw event, whether it begins a transaction, ends one, is a statement on its
 * own, or sits inside a group, so that events can be held until their group ends. XID and XA
 * prepare events end a group. A MariaDB GTID event begins one when bit 0 of its flags is clear. A
 * query event, compressed or not, is judged by the first keyword of its text. The decoder's header
 * length, checksum flag, format version and post-header lengths must describe the log the event
 * came from.
 */
#include <cstring>
#include <string>
#include <string_view>

#include "engine/binlog/BinlogDecoder.h"
#include "engine/binlog/BinlogEventTypes.h"
#include "engine/binlog/BinlogInflate.h"
#include "engine/binlog/BinlogLayout.h"
#include "engine/binlog/BinlogValueText.h"

namespace {

// The prefix must already be upper case, because only the text's ASCII lowercase letters are
// raised: "begin" matches "BEGIN", but a lowercase prefix never matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

// The word must end the text or be followed by whitespace or ';', so "BEGIN;" matches but
// "BEGINNING" does not.
bool IsWord(std::string_view text, std::string_view word) {
    return StartsWithNoCase(text, word) &&
           (text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '\t' ||
            text[word.size()] == '\n' || text[word.size()] == '\r' || text[word.size()] == ';');
}

}  // namespace

CMySQLBinlogDecoder::TGroupRole CMySQLBinlogDecoder::GroupRole(const unsigned char* event, size_t length) const {
    // An event too short for a header neither opens nor closes a group.
    if (!event || length < static_cast<size_t>(HeaderLength)) return GROUP_INSIDE;
    const int type = event[tw::kBinlogTypeOffset];
    // The trailing CRC32 is excluded so that its bytes are never read as flags or statement text.
    const size_t end = ChecksumCrc32 && length >= tw::kBinlogChecksumBytes ? length - tw::kBinlogChecksumBytes : length;
    if (type == BINLOG_XID_EVENT || type == BINLOG_XA_PREPARE_EVENT) return GROUP_END;
    if (type == BINLOG_MARIA_GTID_EVENT) {
        // The flags byte lies 12 bytes into the body. If the body is too short to hold it, the
        // event stays inside.
        const size_t flags = static_cast<size_t>(HeaderLength) + 12;
        return flags < end && (event[flags] & 1) == 0 ? GROUP_BEGIN : GROUP_INSIDE;
    }
    if (type != BINLOG_QUERY_EVENT && type != BINLOG_QUERY_COMPRESSED_EVENT) return GROUP_INSIDE;
    // The default is 13 bytes for format 4 or an unknown format (0), and 11 for older ones. A
    // longer length from the format description replaces it, but a shorter one never does.
    size_t postHeader = FormatVersion >= 4 || FormatVersion == 0 ? 13 : 11;
    if (PostHeaderLengths.size() >= BINLOG_QUERY_EVENT && PostHeaderLengths[BINLOG_QUERY_EVENT - 1] >= postHeader)
        postHeader = PostHeaderLengths[BINLOG_QUERY_EVENT - 1];
    const size_t body = static_cast<size_t>(HeaderLength);
    // A layout that does not fit is treated as a standalone statement, so it can never open a
    // transaction that would not close.
    if (body > end || postHeader > end - body || postHeader < 11) return GROUP_STATEMENT;
    const size_t databaseLength = event[body + 8];
    const size_t statusLength = postHeader >= 13 ? static_cast<size_t>(tw::ReadLittleEndian(event + body + 11, 2)) : 0;
    const size_t afterHeader = end - body - postHeader;
    // The status block, the database name and its terminating byte must leave at least one byte of
    // text. For example, with 20 bytes after the post-header, a status of 5 and a name of 3, 4 <
    // 15 holds and the text starts 9 bytes in.
    if (statusLength > afterHeader || databaseLength + 1 >= afterHeader - statusLength) return GROUP_STATEMENT;
    const size_t text = body + postHeader + statusLength + databaseLength + 1;
    std::string_view statement(reinterpret_cast<const char*>(event + text), end - text);
    std::string inflated, error;
    if (type == BINLOG_QUERY_COMPRESSED_EVENT) {
        // A malformed one fails when it is decoded; here it only must not open a transaction.
        if (tw::InflateBinlogPart(event + text, end - text, inflated, error) != 0) return GROUP_STATEMENT;
        statement = inflated;
    }
    // The text ends at its first NUL byte, if there is one.
    statement = statement.substr(0, strnlen(statement.data(), statement.size()));
    while (!statement.empty() && (statement.front() == ' ' || statement.front() == '\n' || statement.front() == '\t'))
        statement.remove_prefix(1);
    if (IsWord(statement, "BEGIN") || StartsWithNoCase(statement, "XA START") ||
        StartsWithNoCase(statement, "XA BEGIN"))
        return GROUP_BEGIN;
    // "ROLLBACK TO" undoes only part of a transaction, which stays open.
    if (IsWord(statement, "COMMIT") || (IsWord(statement, "ROLLBACK") && !StartsWithNoCase(statement, "ROLLBACK TO")) ||
        StartsWithNoCase(statement, "XA PREPARE") || StartsWithNoCase(statement, "XA COMMIT") ||
        StartsWithNoCase(statement, "XA ROLLBACK"))
        return GROUP_END;
    return GROUP_STATEMENT;
}
