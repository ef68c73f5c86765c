/*
 * Keeps a statement's raw bytes and, as bytes are appended, Track records the first and last byte
 * that is not a blank, line feed or carriage return, so Trimmed is a view and never a copy. The
 * free functions read the flattened form (line feed as blank, carriage return dropped) on demand.
 * Release and Resume hand the bytes out and back, and reuse the kept positions when the size
 * matches.
 */
#include "engine/script/PendingStatement.h"

namespace tw {

namespace {

// Tabs are not end bytes, so a tab counts as a character of the flattened text.
bool IsEndByte(char c) { return c == ' ' || c == '\n' || c == '\r'; }

}  // namespace

std::string_view TrimStatementEnds(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && IsEndByte(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsEndByte(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string FlatHead(std::string_view trimmed, size_t count) {
    std::string head;
    // Skipped carriage returns do not count toward `count`: "a\r\nb" with count 2 gives "a ".
    for (size_t i = 0; i < trimmed.size() && head.size() < count; ++i) {
        const char c = trimmed[i];
        if (c != '\r') head.push_back(c == '\n' ? ' ' : c);
    }
    return head;
}

bool FlatEndsWith(std::string_view trimmed, std::string_view suffix) {
    size_t want = suffix.size();
    if (want == 0) return true;
    // Walks backwards, skipping carriage returns and comparing line feeds as blanks: "x\r\n$$"
    // ends with " $$".
    for (size_t i = trimmed.size(); i > 0; --i) {
        const char c = trimmed[i - 1];
        if (c == '\r') continue;
        if ((c == '\n' ? ' ' : c) != suffix[want - 1]) return false;
        if (--want == 0) return true;
    }
    return false;
}

std::string Flat(std::string_view trimmed) { return FlatHead(trimmed, trimmed.size()); }

std::string_view StatementBody(std::string_view raw, size_t delimiterLength) {
    const std::string_view text = TrimStatementEnds(raw);
    size_t end = text.size();
    // Only bytes other than CR count toward the delimiter: "a$\r$" with length 2 leaves "a".
    for (size_t taken = 0; taken < delimiterLength && end > 0; --end)
        if (text[end - 1] != '\r') ++taken;
    return text.substr(0, end);
}

void PendingStatement::Track(size_t from) {
    // Scanning from the end stops at the first character, so a long line costs a few bytes here.
    size_t end = raw_.size();
    while (end > from && IsEndByte(raw_[end - 1])) --end;
    // Only end bytes were appended, so the positions stay as they were.
    if (end == from) return;
    last_ = end - 1;
    if (first_ != std::string::npos) return;
    while (IsEndByte(raw_[from])) ++from;
    first_ = from;
}

void PendingStatement::Append(std::string_view bytes) {
    // Any append drops the kept size, so a later Resume searches again.
    releasedSize_ = std::string::npos;
    if (bytes.empty()) return;
    const size_t from = raw_.size();
    raw_.append(bytes);
    Track(from);
}

void PendingStatement::AppendLines(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t lineFeed = bytes.find('\n');
        const size_t end = lineFeed == bytes.npos ? bytes.size() : lineFeed + 1;
        Append(bytes.substr(0, end));
        bytes.remove_prefix(end);
    }
}

void PendingStatement::Clear() {
    raw_.clear();
    first_ = std::string::npos;
    last_ = 0;
    releasedSize_ = std::string::npos;
}

std::string_view PendingStatement::Trimmed() const {
    if (FlatEmpty()) return {};
    return std::string_view(raw_).substr(first_, last_ - first_ + 1);
}

std::string PendingStatement::TakeStatement(size_t delimiterLength) {
    std::string statement(StatementBody(Trimmed(), delimiterLength));
    Clear();
    return statement;
}

void PendingStatement::DropFront(size_t count) {
    raw_.erase(0, count < raw_.size() ? count : raw_.size());
    first_ = std::string::npos;
    last_ = 0;
    releasedSize_ = std::string::npos;
    Track(0);
}

std::string PendingStatement::Release() {
    releasedSize_ = raw_.size();
    std::string out = std::move(raw_);
    // The moved-from string is made empty; first_ and last_ are kept for Resume.
    raw_.clear();
    return out;
}

void PendingStatement::Resume(std::string raw) {
    // An equal size is the only test that this is the released tail.
    if (releasedSize_ != std::string::npos && raw.size() == releasedSize_) {
        raw_ = std::move(raw);
        releasedSize_ = std::string::npos;
        return;
    }
    Clear();
    raw_ = std::move(raw);
    Track(0);
}

}  // namespace tw
