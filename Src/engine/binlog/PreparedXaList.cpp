/*
 * Picks XA statements out of statement text and keeps, in order, the transactions that were
 * prepared but not yet ended. ReadXaStep drops surrounding blanks and trailing semicolons, matches
 * the keywords without regard to case, and takes the rest as the identifier. Follow adds a Prepare
 * once per key and removes that key on any commit or rollback, so what Left returns depends only
 * on the order of the statements passed to Follow.
 */
#include "engine/binlog/PreparedXaList.h"

#include <algorithm>
#include <cctype>

#include "core/text/NoCase.h"

namespace tw {
namespace {

constexpr std::string_view kOnePhase = "ONE PHASE";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Trailing semicolons go with the blanks, so "XA PREPARE 'x';\n" names 'x'.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == ';')) text.remove_suffix(1);
    return text;
}

// The rest of `text` after the word `word` and the blanks that follow it, or nothing.
bool TakeWord(std::string_view& text, std::string_view word) {
    // A blank must follow the word, so "XAX" or a lone "XA" does not match, while "xa   commit"
    // does.
    if (text.size() <= word.size() || !IsBlank(text[word.size()]) ||
        !EqualsNoCaseNarrow(text.substr(0, word.size()), word))
        return false;
    text = Trimmed(text.substr(word.size()));
    return true;
}

}  // namespace

// "'a', 'b'" and "'A','B'" both give "'A','B'"; letters inside quotes are upper-cased as well.
std::string XaKey(std::string_view xid) {
    std::string key;
    for (const char c : xid) {
        if (!IsBlank(c)) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

XaStep ReadXaStep(std::string_view statement) {
    XaStep step;
    std::string_view rest = Trimmed(statement);
    // A statement that is not XA, or an XA statement with any other verb, keeps Kind::None and an
    // empty Xid, and Follow does nothing with it.
    if (!TakeWord(rest, "XA")) return step;
    if (TakeWord(rest, "START") || TakeWord(rest, "BEGIN"))
        step.How = XaStep::Kind::Start;
    else if (TakeWord(rest, "END"))
        step.How = XaStep::Kind::End;
    else if (TakeWord(rest, "PREPARE"))
        step.How = XaStep::Kind::Prepare;
    else if (TakeWord(rest, "COMMIT"))
        step.How = XaStep::Kind::Commit;
    else if (TakeWord(rest, "ROLLBACK"))
        step.How = XaStep::Kind::Rollback;
    else
        return step;
    // "ONE PHASE" is cut from the end only when something comes before it, so "XA COMMIT 'x' ONE
    // PHASE" names 'x'.
    if (step.How == XaStep::Kind::Commit && rest.size() > kOnePhase.size() &&
        EqualsNoCaseNarrow(rest.substr(rest.size() - kOnePhase.size()), kOnePhase)) {
        rest = Trimmed(rest.substr(0, rest.size() - kOnePhase.size()));
        step.How = XaStep::Kind::CommitOnePhase;
    }
    step.Xid.assign(rest);
    step.Key = XaKey(rest);
    return step;
}

void PreparedXaList::Follow(std::string_view statement) {
    const XaStep step = ReadXaStep(statement);
    const auto same = [&](const Prepared& p) { return p.Key == step.Key; };
    if (step.How == XaStep::Kind::Prepare) {
        // A second PREPARE of the same key keeps the first entry's place and its text.
        if (std::find_if(prepared_.begin(), prepared_.end(), same) == prepared_.end())
            prepared_.push_back({step.Key, step.Xid});
    } else if (step.Ends()) {
        std::erase_if(prepared_, same);
    }
}

std::vector<std::string> PreparedXaList::Left() const {
    std::vector<std::string> left;
    for (const Prepared& p : prepared_) left.push_back(p.Shown);
    return left;
}

}  // namespace tw
