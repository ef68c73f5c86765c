#include "engine/script/SqlScriptParser.h"

#include <cstring>
#include <iterator>
#include <new>

#include "core/NoCase.h"
#include "engine/script/ScriptReaderCommands.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view kClientCommandStart = "/*M!999999\\-";
constexpr size_t kHeadLength = kClientCommandStart.size();

// Current MariaDB dumps open with "/*M!999999\- enable the sandbox mode */": a command of the
// stock client, never sent to a server, and without a delimiter after it. Our fragments tell
// the stock client the character set of the statements that follow with its charset command
// ("/*!\C gbk */;"); the statements set the server's character_set_client themselves. `head`
// is the start of the line's flattened text.
bool IsCommentLine(std::string_view head, std::string_view trimmed) {
    return head.starts_with("--") || head.starts_with("//") || head.starts_with("#") ||
           (head.starts_with(kClientCommandStart) && tw::FlatEndsWith(trimmed, "*/")) || tw::IsCharsetCommand(head);
}

// The first line feed at or after `from`, or text.npos.
size_t FindLineFeed(std::string_view text, size_t from) {
    const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : text.npos;
}

}  // namespace

CSqlScriptParser::LineEnd CSqlScriptParser::ReadLineEnd(std::string_view trimmed, int atStart,
                                                        const std::string& delimiter) {
    if (trimmed.empty()) return LineEnd::Blank;
    // A few characters of the head tell a DELIMITER line or a comment, and the first of them
    // most often tells that it is neither.
    const char first = trimmed.front();
    if (atStart && (first == 'D' || first == 'd')) {
        if (tw::IsDelimiterCommand(tw::FlatHead(trimmed, tw::kDelimiterCommand.size() + 1))) return LineEnd::Delimiter;
    } else if (atStart && (first == '-' || first == '/' || first == '#')) {
        if (IsCommentLine(tw::FlatHead(trimmed, kHeadLength), trimmed)) return LineEnd::Comment;
    }
    return tw::FlatEndsWith(trimmed, delimiter) ? LineEnd::Complete : LineEnd::Open;
}

int CSqlScriptParser::SplitText(CAnalyzeCallBackBase* receiver, std::string_view text) {
    try {
        return SplitPiece(receiver, text);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

bool CSqlScriptParser::CompleteStatement(std::string&& statement, const std::string& delimiter) {
    if (cataloguing_) {
        ++catalogued_;
        if (CatalogueStatement(statement) == 1) unplaced_ = 1;
        return !unplaced_;
    }
    Statements.push_back(std::move(statement));
    Delimiters.push_back(delimiter);
    return true;
}

bool CSqlScriptParser::CompleteStatement(std::string_view raw, size_t delimiterLength, const std::string& delimiter) {
    const std::string_view body = tw::StatementBody(raw, delimiterLength);
    if (cataloguing_) {
        // Only the head of a statement tells what it touches: its body is never copied.
        ++catalogued_;
        if (CatalogueStatement(body) == 1) unplaced_ = 1;
        return !unplaced_;
    }
    return CompleteStatement(std::string(body), delimiter);
}

int CSqlScriptParser::SplitPiece(CAnalyzeCallBackBase* receiver, std::string_view text) {
    // The receiver may drain and reset the parser from its statements report, so the state
    // of this text is worked on in copies and stored back at the end.
    std::string delimiter = Delimiter;
    int atStart = 1;
    int atTextStart = atTextStart_;
    int count = 0;

    const size_t held = Statements.size();
    if (held > 0) count = static_cast<int>(held);
    if (held > 0 && !Statements.back().empty() && Delimiters.back().empty()) {
        pending_.Resume(std::move(Statements.back()));
        atStart = AtStatementStart;
        Statements.pop_back();
        Delimiters.pop_back();
        count = static_cast<int>(held) - 1;
    } else {
        pending_.Clear();
    }

    if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_TEXT_LENGTH, static_cast<int64_t>(text.size())))
        return -1;

    // A statement begun in an earlier piece grows in pending_ line by line; one that begins in
    // this text is the bytes from `start` on, read where they lie and copied once when complete.
    size_t start = 0;
    size_t from = 0;
    while (from < text.size()) {
        const size_t lineFeed = FindLineFeed(text, from);
        const size_t end = lineFeed == text.npos ? text.size() : lineFeed + 1;
        const bool carried = !pending_.Empty();
        if (carried) {
            pending_.Append(text.substr(from, end - from));
            start = end;
            if (atTextStart && (pending_.Raw().size() >= kByteOrderMark.size() || lineFeed != text.npos)) {
                atTextStart = 0;
                if (pending_.Raw().starts_with(kByteOrderMark)) pending_.DropFront(kByteOrderMark.size());
            }
        } else if (atTextStart && (end - start >= kByteOrderMark.size() || lineFeed != text.npos)) {
            atTextStart = 0;
            if (text.substr(start).starts_with(kByteOrderMark)) start += kByteOrderMark.size();
        }
        from = end;
        if (lineFeed == text.npos) break;

        if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_POSITION, static_cast<int64_t>(end))) return -1;

        const std::string_view raw = text.substr(start, end - start);
        const std::string_view trimmed = carried ? pending_.Trimmed() : tw::TrimStatementEnds(raw);
        const LineEnd lineEnd = ReadLineEnd(trimmed, atStart, delimiter);
        if (lineEnd == LineEnd::Open) {
            atStart = 0;
            continue;
        }
        if (lineEnd == LineEnd::Delimiter) delimiter.assign(tw::Flat(trimmed).substr(tw::kDelimiterCommand.size()));
        if (lineEnd == LineEnd::Complete) {
            ++count;
            const bool kept = carried ? CompleteStatement(pending_.TakeStatement(delimiter.size()), delimiter)
                                      : CompleteStatement(raw, delimiter.size(), delimiter);
            if (!kept) return -1;
            if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_STATEMENTS, count)) return -1;
        }
        // The line ended the statement, or was blank, a comment or a DELIMITER command.
        atStart = 1;
        pending_.Clear();
        start = end;
    }

    if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_POSITION, static_cast<int64_t>(text.size()))) return -1;

    if (holdBackTail_ && pending_.Empty() && start > 0 && start < text.size()) {
        // Every line before `start` is dealt with, so the next view starts a statement there.
        heldBack_ = text.size() - start;
        AtStatementStart = 1;
        Delimiter = std::move(delimiter);
        atTextStart_ = atTextStart;
        return count;
    }
    if (pending_.Empty() && start < text.size()) pending_.AppendLines(text.substr(start));
    if (!pending_.Empty()) {
        ++count;
        Statements.push_back(pending_.Release());
        Delimiters.emplace_back();
    } else {
        pending_.Clear();
    }
    AtStatementStart = atStart;
    Delimiter = std::move(delimiter);
    atTextStart_ = atTextStart;
    return count;
}

int CSqlScriptParser::TakeStatements(std::vector<std::string>& out) {
    out.clear();
    const size_t held = Statements.size();
    if (held == 0) return 0;
    const bool tail = Delimiters.back().empty();
    const size_t complete = tail ? held - 1 : held;
    out.reserve(complete);
    std::move(Statements.begin(), Statements.begin() + static_cast<std::ptrdiff_t>(complete), std::back_inserter(out));
    if (!tail) {
        const std::string_view trimmed = tw::TrimStatementEnds(out.back());
        if (trimmed.size() != out.back().size()) out.back() = std::string(trimmed);
    }
    Statements.erase(Statements.begin(), Statements.begin() + static_cast<std::ptrdiff_t>(complete));
    Delimiters.erase(Delimiters.begin(), Delimiters.begin() + static_cast<std::ptrdiff_t>(complete));
    return static_cast<int>(held);
}

int CSqlScriptParser::FinishText() {
    try {
        if (Statements.empty() || !Delimiters.back().empty()) return static_cast<int>(Statements.size());
        if (SplitPiece(nullptr, "\n") < 0) return -1;
        if (!Statements.empty() && Delimiters.back().empty()) {
            const std::string_view trimmed = tw::TrimStatementEnds(Statements.back());
            if (trimmed.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) {
                Statements.pop_back();
                Delimiters.pop_back();
            } else {
                Statements.back() = std::string(trimmed);
                Delimiters.back() = Delimiter;
            }
        }
        AtStatementStart = 1;
        return static_cast<int>(Statements.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

std::string CSqlScriptParser::Reset() {
    std::string tail;
    if (!Statements.empty() && !Statements.back().empty() && Delimiters.back().empty())
        tail = std::move(Statements.back());
    Statements.clear();
    Delimiters.clear();
    AtStatementStart = 1;
    Delimiter.assign(1, ';');
    atTextStart_ = 1;
    return tail;
}
