#include "engine/script/SqlScriptParser.h"

#include <cstring>
#include <iterator>
#include <new>

#include "engine/connection/SqlQuoting.h"
#include "engine/script/ScriptReaderCommands.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t npos = std::string_view::npos;

// The first line feed at or after `from`, or npos.
size_t FindLineFeed(std::string_view text, size_t from) {
    if (from >= text.size()) return npos;
    const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : npos;
}

// The statement without the blanks and line ends between its last byte and its delimiter.
std::string_view WithoutBlanksAfter(std::string_view statement) {
    size_t end = statement.size();
    while (end > 0) {
        const char c = statement[end - 1];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') break;
        --end;
    }
    return statement.substr(0, end);
}

}  // namespace

int CSqlScriptParser::SplitText(CAnalyzeCallBackBase* receiver, std::string_view text) {
    try {
        return SplitPiece(receiver, text);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

bool CSqlScriptParser::CompleteStatement(std::string_view statement, const std::string& delimiter) {
    if (cataloguing_) {
        // Read where it lies: only the head of a statement tells what it touches.
        ++catalogued_;
        if (CatalogueStatement(statement) == 1) unplaced_ = 1;
        return !unplaced_;
    }
    Statements.emplace_back(statement);
    Delimiters.push_back(delimiter);
    return true;
}

bool CSqlScriptParser::EndStatement(CAnalyzeCallBackBase* receiver, tw::ScriptScanState& state,
                                    std::string_view statement, int& count) {
    statement = WithoutBlanksAfter(statement);
    // The stock client takes a statement that is one of its named commands for that command
    // ("charset gbk;", "quit;"); a USE goes to the server all the same.
    std::size_t argument = 0;
    if (const std::optional<tw::ClientCommandKind> command = tw::NamedClientCommand(statement, argument);
        command && command->Command != tw::ClientCommand::Use) {
        tw::FollowClientCommand(state, command->Command, tw::ClientCommandArgument(statement.substr(argument)));
        return true;
    }
    ++count;
    ++unread_;
    if (!CompleteStatement(statement, state.Delimiter)) return false;
    return !receiver || receiver->OnScriptProgress(SCRIPT_PROGRESS_STATEMENTS, count) != 0;
}

void CSqlScriptParser::KeepBytes(std::string_view bytes, bool inText) {
    if (bytes.empty()) return;
    if (inText && runTo_ == bytes.data()) {
        runTo_ += bytes.size();
        return;
    }
    FlushKept();
    if (!inText) {
        kept_.append(bytes);
        return;
    }
    runFrom_ = bytes.data();
    runTo_ = runFrom_ + bytes.size();
}

void CSqlScriptParser::FlushKept() {
    if (runFrom_) kept_.append(runFrom_, static_cast<size_t>(runTo_ - runFrom_));
    runFrom_ = runTo_ = nullptr;
}

std::string_view CSqlScriptParser::KeptBytes() {
    if (kept_.empty() && runFrom_) return {runFrom_, static_cast<size_t>(runTo_ - runFrom_)};
    FlushKept();
    return kept_;
}

void CSqlScriptParser::ClearKept() {
    kept_.clear();
    runFrom_ = runTo_ = nullptr;
}

bool CSqlScriptParser::SplitLine(CAnalyzeCallBackBase* receiver, tw::ScriptScanState& state, std::string_view line,
                                 bool inText, int& count) {
    tw::ScriptScanner scan(state, line, Quoting, stops_);
    const auto kept = [&line, &scan] {
        const size_t from = scan.KeptFrom();
        return from == npos ? std::string_view() : line.substr(from, scan.End() - from);
    };
    for (;;) {
        scan.AskAtBackslash(receiver != nullptr && unread_ > 0);
        switch (scan.Next()) {
            case tw::ScanStop::LineEnd:
                KeepBytes(kept(), inText);
                return true;
            case tw::ScanStop::Cut:
                KeepBytes(kept(), inText);
                break;
            case tw::ScanStop::Dropped:
                ClearKept();
                break;
            case tw::ScanStop::Statement: {
                // One that lies whole in the text is read where it lies.
                KeepBytes(kept(), inText);
                const bool going = EndStatement(receiver, state, KeptBytes(), count);
                ClearKept();
                if (!going) return false;
                break;
            }
            case tw::ScanStop::Use:
                if (!EndStatement(receiver, state, "USE " + tw::QuoteIdentifier(scan.UseName()), count)) return false;
                break;
            case tw::ScanStop::Backslash:
                unread_ = 0;
                if (!receiver->OnScriptProgress(SCRIPT_PROGRESS_READING, 0)) return false;
                break;
        }
    }
}

int CSqlScriptParser::SplitPiece(CAnalyzeCallBackBase* receiver, std::string_view text, bool last) {
    // The receiver may drain and reset the parser from its reports, so the state of this text
    // is worked on in a copy and stored back at the end.
    tw::ScriptScanState state = scan_;
    state.Delimiter = Delimiter.empty() ? std::string(";") : Delimiter;
    int atTextStart = atTextStart_;
    ClearKept();
    unscanned_.clear();
    int count = static_cast<int>(Statements.size());
    if (count > 0 && Delimiters.back().empty()) {
        // The unterminated tail of the piece before: what its statement kept, and its last line.
        std::string tail = std::move(Statements.back());
        Statements.pop_back();
        Delimiters.pop_back();
        --count;
        if (tail.size() == heldSize_ && keptSize_ <= tail.size()) {
            unscanned_.assign(tail, keptSize_);
            tail.resize(keptSize_);
            kept_ = std::move(tail);
        } else {
            // Not the tail this parser left: it is read again from a statement's start.
            state.StartStatement();
            state.MidLine = false;
            unscanned_ = std::move(tail);
        }
    } else if (state.Kept) {
        // What the statement kept went with the tail that a Reset took.
        state.StartStatement();
    }
    heldSize_ = npos;

    if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_TEXT_LENGTH, static_cast<int64_t>(text.size())))
        return -1;

    // While a file is analysed in views: the last line start with nothing kept after which no
    // statement was completed, and the scan there, where the next view may begin.
    size_t rewindAt = npos;
    tw::ScriptScanState rewindState;
    std::string joined;
    size_t from = 0;
    if (resumeAt_ != npos) {
        // The view begins where the unfinished statement of the last one began: its lines up to
        // where that view ended were scanned already, and the statement keeps them where they lie.
        if (resumeAt_ <= text.size() && kept_.empty() && unscanned_.empty()) {
            state = std::move(resumeState_);
            from = resumeAt_;
            if (resumeKeptFrom_ != npos) KeepBytes(text.substr(resumeKeptFrom_, resumeAt_ - resumeKeptFrom_), true);
        }
        resumeAt_ = npos;
    }
    while (from < text.size() || (last && !unscanned_.empty())) {
        const size_t lineFeed = FindLineFeed(text, from);
        if (lineFeed == npos && !last) break;
        const size_t end = lineFeed == npos ? text.size() : lineFeed + 1;
        std::string_view line = text.substr(from, end - from);
        const bool carried = !unscanned_.empty();
        if (carried) {
            joined = std::move(unscanned_);
            unscanned_.clear();
            joined.append(line);
            line = joined;
        }
        if (atTextStart) {
            atTextStart = 0;
            if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
        }
        if (holdBackTail_ && !carried && !state.Kept && !state.MidLine) {
            rewindAt = from;
            rewindState = state;
        }
        const int before = count;
        if (!SplitLine(receiver, state, line, !carried, count)) return -1;
        if (count != before) rewindAt = npos;
        from = end;
        if (lineFeed == npos) break;
        if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_POSITION, static_cast<int64_t>(end))) return -1;
    }
    // Whether all the statement kept lies in the text up to `from`, and where it begins.
    const bool keptInText = kept_.empty() && (!runFrom_ || runTo_ == text.data() + from);
    const size_t keptFrom = runFrom_ ? static_cast<size_t>(runFrom_ - text.data()) : npos;
    FlushKept();
    if (!last && from < text.size()) unscanned_.append(text.substr(from));

    if (receiver && !receiver->OnScriptProgress(SCRIPT_PROGRESS_POSITION, static_cast<int64_t>(text.size()))) return -1;

    if (holdBackTail_ && !last) {
        if (rewindAt != npos && rewindAt > 0 && (state.Kept || !unscanned_.empty())) {
            // Every line before it is dealt with, so the next view starts there.
            heldBack_ = text.size() - rewindAt;
            if (keptInText && (keptFrom == npos || keptFrom >= rewindAt)) {
                resumeAt_ = from - rewindAt;
                resumeKeptFrom_ = keptFrom == npos ? npos : keptFrom - rewindAt;
                resumeState_ = state;
            }
            state = rewindState;
            kept_.clear();
            unscanned_.clear();
        } else if (!unscanned_.empty() && from > 0 && unscanned_.size() == text.size() - from) {
            heldBack_ = text.size() - from;
            unscanned_.clear();
        }
    }
    if (last) {
        // The end of the text ends its last statement, as the stock client runs it.
        if (state.Code && !EndStatement(receiver, state, kept_, count)) return -1;
        state.StartStatement();
        kept_.clear();
    }
    if (!kept_.empty() || !unscanned_.empty()) {
        keptSize_ = kept_.size();
        std::string tail = std::move(kept_);
        tail += unscanned_;
        heldSize_ = tail.size();
        Statements.push_back(std::move(tail));
        Delimiters.emplace_back();
        ++count;
    }
    kept_.clear();
    unscanned_.clear();
    AtStatementStart = state.Kept ? 0 : 1;
    Delimiter = state.Delimiter;
    scan_ = std::move(state);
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
    Statements.erase(Statements.begin(), Statements.begin() + static_cast<std::ptrdiff_t>(complete));
    Delimiters.erase(Delimiters.begin(), Delimiters.begin() + static_cast<std::ptrdiff_t>(complete));
    return static_cast<int>(held);
}

int CSqlScriptParser::FinishText() {
    try {
        if (!Statements.empty() && Delimiters.back().empty() && SplitPiece(nullptr, std::string_view(), true) < 0)
            return -1;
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
    scan_ = tw::ScriptScanState{};
    scan_.Charset = tw::ScanCharset(ClientCharset).value_or(nullptr);
    heldSize_ = std::string::npos;
    resumeAt_ = std::string::npos;
    unread_ = 0;
    atTextStart_ = 1;
    return tail;
}
