#include "engine/files/EmptyXaHold.h"

#include "engine/binlog/PreparedXaList.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/script/ScriptReaderCommands.h"

namespace tw {
namespace {

// Past these the transaction is written as it stands, as it was before anything was held.
constexpr std::size_t kMostHeldBytes = 1 << 20;
constexpr std::size_t kMostDropped = 100000;

}  // namespace

int EmptyXaHold::Kept(const std::string& text, const Writer& write) {
    const XaStep step = ReadXaStep(text);
    if (!holding_) {
        if (step.How == XaStep::Kind::Start) {
            holding_ = true;
            leftOut_ = false;
            key_ = step.Key;
            held_.push_back(text);
            heldBytes_ = text.size();
            return 1;
        }
        if ((step.How == XaStep::Kind::Commit || step.How == XaStep::Kind::Rollback) && dropped_.erase(step.Key))
            return 1;
        return write(text);
    }
    if (step.How != XaStep::Kind::None && step.Key == key_) {
        const bool ends = step.How == XaStep::Kind::Prepare || step.How == XaStep::Kind::CommitOnePhase ||
                          step.How == XaStep::Kind::Rollback;
        if (ends && leftOut_) {
            if (step.How == XaStep::Kind::Prepare) {
                if (dropped_.size() >= kMostDropped) return Release(write) == 0 ? 0 : write(text);
                dropped_.insert(key_);
            }
            return DropAllButCharsets(write);
        }
        if (step.How == XaStep::Kind::End) {
            held_.push_back(text);
            heldBytes_ += text.size();
            return 1;
        }
    }
    // A statement of the transaction's own, another XA step, or too much held: what is held
    // goes out before it, and the transaction is no longer watched.
    const bool sessionOnly = step.How == XaStep::Kind::None && IsSessionStatement(text);
    if ((sessionOnly || IsScriptReaderCommand(text)) && heldBytes_ + text.size() <= kMostHeldBytes) {
        held_.push_back(text);
        heldBytes_ += text.size();
        return 1;
    }
    if (Release(write) == 0) return 0;
    return write(text);
}

int EmptyXaHold::Flush(const Writer& write) { return holding_ ? Release(write) : 1; }

bool EmptyXaHold::Dropped(const std::string& xid) const { return dropped_.count(XaKey(xid)) != 0; }

int EmptyXaHold::Release(const Writer& write) {
    std::vector<std::string> held = std::move(held_);
    Drop();
    for (const std::string& text : held)
        if (write(text) == 0) return 0;
    return 1;
}

int EmptyXaHold::DropAllButCharsets(const Writer& write) {
    // The writer of the fragment tells the stock client each change of character set once:
    // the statements after the transaction are read in it.
    std::vector<std::string> held = std::move(held_);
    Drop();
    for (const std::string& text : held)
        if (IsCharsetCommand(text) && write(text) == 0) return 0;
    return 1;
}

void EmptyXaHold::Drop() {
    holding_ = false;
    leftOut_ = false;
    key_.clear();
    held_.clear();
    heldBytes_ = 0;
}

}  // namespace tw
