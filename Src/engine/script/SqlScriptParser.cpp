#include "engine/script/SqlScriptParser.h"

#include <new>

#include "engine/text/WideTextHelpers.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Bounds the memory kept for reuse, above what the statements of a view of a dump hold.
constexpr size_t kMaxSpareBytes = size_t{64} << 20;

constexpr std::string_view kDelimiterCommand = "DELIMITER ";
constexpr std::string_view kClientCommandStart = "/*M!999999\\-";
constexpr size_t kHeadLength = kClientCommandStart.size();

// Current MariaDB dumps open with "/*M!999999\- enable the sandbox mode */": a command of the
// stock client, never sent to a server, and without a delimiter after it. `head` is the start
// of the line's flattened text.
bool IsCommentLine(std::string_view head, const tw::PendingStatement& line) {
    return head.starts_with("--") || head.starts_with("//") || head.starts_with("#") ||
           (head.starts_with(kClientCommandStart) && line.FlatEndsWith("*/"));
}

}  // namespace

int CSqlScriptParser::SplitText(CAnalyzeCallBackBase* receiver, std::string_view text) {
    try {
        return SplitPiece(receiver, text);
    } catch (const std::bad_alloc&) {
        return -1;
    }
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

    size_t from = 0;
    while (from < text.size()) {
        const size_t lineFeed = text.find('\n', from);
        const size_t end = lineFeed == text.npos ? text.size() : lineFeed + 1;
        pending_.Append(text.substr(from, end - from));
        from = end;
        if (atTextStart && (pending_.Raw().size() >= kByteOrderMark.size() || lineFeed != text.npos)) {
            atTextStart = 0;
            if (pending_.Raw().starts_with(kByteOrderMark)) pending_.DropFront(kByteOrderMark.size());
        }
        if (lineFeed == text.npos) break;

        if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_POSITION, static_cast<int64_t>(end))) return -1;

        if (pending_.FlatEmpty()) {
            pending_.Clear();
            atStart = 1;
            continue;
        }
        if (atStart) {
            // A few characters of the head tell a DELIMITER line or a comment; only then is
            // more of the text flattened.
            const std::string head = pending_.FlatHead(kHeadLength);
            if (head.size() > 10 && EqualsNoCase(std::string_view(head).substr(0, 10), kDelimiterCommand) == 1) {
                delimiter.assign(pending_.Flat().substr(10));
                pending_.Clear();
                continue;
            }
            if (IsCommentLine(head, pending_)) {
                pending_.Clear();
                continue;
            }
        }
        atStart = 0;
        if (pending_.FlatEndsWith(delimiter)) {
            ++count;
            Statements.push_back(pending_.TakeStatement(delimiter.size(), TakeSpare(pending_.Raw().size())));
            Delimiters.push_back(delimiter);
            atStart = 1;
            if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_STATEMENTS, count)) return -1;
        }
    }

    if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_POSITION, static_cast<int64_t>(text.size())))
        return -1;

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

std::string CSqlScriptParser::TakeSpare(size_t size) {
    if (spare_.empty()) return {};
    auto it = spare_.lower_bound(size);
    if (it == spare_.end()) --it;
    std::string spare = std::move(it->second);
    spare_.erase(it);
    spareBytes_ -= spare.capacity();
    return spare;
}

void CSqlScriptParser::KeepSpare(std::string&& statement) {
    const size_t capacity = statement.capacity();
    if (spareBytes_ + capacity > kMaxSpareBytes) return;
    spareBytes_ += capacity;
    spare_.emplace(capacity, std::move(statement));
}

int CSqlScriptParser::TakeStatements(std::vector<std::string>& out) const {
    out.clear();
    const size_t held = Statements.size();
    if (held == 0) return 0;
    out.reserve(held);
    out.insert(out.end(), Statements.begin(), Statements.end() - 1);
    if (!Delimiters.back().empty()) out.emplace_back(tw::TrimStatementEnds(Statements.back()));
    return static_cast<int>(held);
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
