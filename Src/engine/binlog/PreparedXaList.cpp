#include "engine/binlog/PreparedXaList.h"

#include <algorithm>
#include <cctype>

#include "core/NoCase.h"

namespace tw {
namespace {

constexpr std::string_view kOnePhase = "ONE PHASE";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == ';')) text.remove_suffix(1);
    return text;
}

// The rest of `text` after the word `word` and the blanks that follow it, or nothing.
bool TakeWord(std::string_view& text, std::string_view word) {
    if (text.size() <= word.size() || !IsBlank(text[word.size()]) ||
        !EqualsNoCaseNarrow(text.substr(0, word.size()), word))
        return false;
    text = Trimmed(text.substr(word.size()));
    return true;
}

std::string KeyOf(std::string_view id) {
    std::string key;
    for (const char c : id) {
        if (!IsBlank(c)) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

}  // namespace

XaEnding ReadXaEnding(std::string_view statement) {
    XaEnding ending;
    std::string_view rest = Trimmed(statement);
    if (!TakeWord(rest, "XA")) return ending;
    if (TakeWord(rest, "COMMIT"))
        ending.How = XaEnding::Kind::Commit;
    else if (TakeWord(rest, "ROLLBACK"))
        ending.How = XaEnding::Kind::Rollback;
    else
        return ending;
    if (rest.size() > kOnePhase.size() && EqualsNoCaseNarrow(rest.substr(rest.size() - kOnePhase.size()), kOnePhase)) {
        rest = Trimmed(rest.substr(0, rest.size() - kOnePhase.size()));
        ending.OnePhase = true;
    }
    ending.Xid.assign(rest);
    return ending;
}

XaStep ReadXaStep(std::string_view statement) {
    XaStep step;
    std::string_view rest = Trimmed(statement);
    if (!TakeWord(rest, "XA")) return step;
    if (TakeWord(rest, "START") || TakeWord(rest, "BEGIN"))
        step.How = XaStep::Kind::Start;
    else if (TakeWord(rest, "END"))
        step.How = XaStep::Kind::End;
    else if (TakeWord(rest, "PREPARE"))
        step.How = XaStep::Kind::Prepare;
    if (step.How != XaStep::Kind::None) {
        step.Key = KeyOf(rest);
        return step;
    }
    const XaEnding ending = ReadXaEnding(statement);
    if (ending.How == XaEnding::Kind::None) return step;
    step.How = ending.How == XaEnding::Kind::Rollback ? XaStep::Kind::Rollback
               : ending.OnePhase                         ? XaStep::Kind::CommitOnePhase
                                                         : XaStep::Kind::Commit;
    step.Key = KeyOf(ending.Xid);
    return step;
}

void PreparedXaList::Follow(std::string_view statement) {
    std::string_view rest = Trimmed(statement);
    if (!TakeWord(rest, "XA")) return;
    if (TakeWord(rest, "PREPARE")) {
        const std::string key = KeyOf(rest);
        const auto same = [&](const Prepared& p) { return p.Key == key; };
        if (std::find_if(prepared_.begin(), prepared_.end(), same) == prepared_.end())
            prepared_.push_back({key, std::string(rest)});
        return;
    }
    const XaEnding ending = ReadXaEnding(statement);
    if (ending.How == XaEnding::Kind::None) return;
    const std::string key = KeyOf(ending.Xid);
    std::erase_if(prepared_, [&](const Prepared& p) { return p.Key == key; });
}

std::vector<std::string> PreparedXaList::Left() const {
    std::vector<std::string> left;
    for (const Prepared& p : prepared_) left.push_back(p.Shown);
    return left;
}

}  // namespace tw
