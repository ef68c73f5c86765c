#include "engine/files/EmptyXaHold.h"

#include <atomic>

#include "engine/binlog/PreparedXaList.h"
#include "engine/files/ReceiverHelpers.h"
#include "engine/script/ScriptReaderCommands.h"

namespace tw {
namespace {

// Past this the transaction is written as it stands, as it was before anything was held.
constexpr std::size_t kMostHeldBytes = 1 << 20;

std::atomic<std::size_t> g_mostCarried{EmptyXaHold::kMostCarried};

}  // namespace

std::size_t EmptyXaHold::MostCarried() { return g_mostCarried.load(); }

void EmptyXaHold::SetMostCarried(std::size_t most) { g_mostCarried.store(most); }

void EmptyXaHold::Carry(const Carried& from) {
    open_.clear();
    dropped_.clear();
    followed_ = from.Followed;
    ended_ = ChainEnd::None;
    endedXid_.clear();
    // A chain never hands on more than it carries: a history that lists more ends it.
    for (const std::string& key : from.Prepared)
        if (!Open(key, true)) return;
    for (const std::string& key : from.LeftOut) {
        if (dropped_.size() >= MostCarried()) {
            End(ChainEnd::TooManyLeftOut, key);
            return;
        }
        dropped_.insert(key);
    }
}

EmptyXaHold::Carried EmptyXaHold::State() const {
    Carried state;
    state.Followed = followed_;
    for (const auto& [key, prepared] : open_)
        if (prepared) state.Prepared.push_back(key);
    state.LeftOut.assign(dropped_.begin(), dropped_.end());
    return state;
}

void EmptyXaHold::Forget() {
    Drop();
    dropped_.clear();
    open_.clear();
    followed_ = false;
    ended_ = ChainEnd::None;
    endedXid_.clear();
}

int EmptyXaHold::End(ChainEnd why, const std::string& xid) {
    if (ended_ == ChainEnd::None) {
        ended_ = why;
        endedXid_ = xid;
    }
    Drop();
    return 0;
}

int EmptyXaHold::Kept(const std::string& text, const Writer& write) {
    if (ended_ != ChainEnd::None) return 0;
    const XaStep step = ReadXaStep(text);
    if (!holding_) return Pass(step, text, write);
    if (step.How != XaStep::Kind::None && step.Key == key_) {
        const bool ends = step.How == XaStep::Kind::Prepare || step.How == XaStep::Kind::CommitOnePhase ||
                          step.How == XaStep::Kind::Rollback;
        if (ends && leftOut_) {
            if (step.How == XaStep::Kind::Prepare) {
                // Written as it stands, its empty branch would be rolled back at its prepare on
                // the target, and its end would then fail there.
                if (dropped_.size() >= MostCarried()) return End(ChainEnd::TooManyLeftOut, key_);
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
    return Pass(step, text, write);
}

int EmptyXaHold::Pass(const XaStep& step, const std::string& text, const Writer& write) {
    switch (step.How) {
        case XaStep::Kind::Start:
            holding_ = true;
            leftOut_ = false;
            key_ = step.Key;
            held_.push_back(text);
            heldBytes_ = text.size();
            return 1;
        case XaStep::Kind::Commit:
        case XaStep::Kind::Rollback:
            return Ending(step, text, write);
        case XaStep::Kind::Prepare:
            if (!Open(step.Key, true)) return 0;
            break;
        case XaStep::Kind::CommitOnePhase:
            open_.erase(step.Key);
            break;
        default:
            break;
    }
    return write(text);
}

int EmptyXaHold::Ending(const XaStep& step, const std::string& text, const Writer& write) {
    if (dropped_.erase(step.Key) != 0) return 1;
    if (open_.erase(step.Key) != 0 || !followed_) return write(text);
    // Prepared before the chain began: the target may hold another session's transaction of
    // that identifier, and a rollback undoes nothing the files did. A commit makes changes
    // that no file of the chain holds, whichever databases they were of.
    if (step.How == XaStep::Kind::Commit) return End(ChainEnd::CommitOfEarlierTransaction, step.Xid);
    return 1;
}

bool EmptyXaHold::Open(const std::string& key, bool prepared) {
    if (const auto found = open_.find(key); found != open_.end()) {
        found->second = found->second || prepared;
        return true;
    }
    // Past this the chain would no longer know every transaction its files started, and could
    // not tell the end of one of them from that of a transaction it never saw.
    if (open_.size() >= MostCarried()) {
        End(ChainEnd::TooManyPrepared, key);
        return false;
    }
    open_.emplace(key, prepared);
    return true;
}

bool EmptyXaHold::Dropped(const std::string& xid) const { return dropped_.count(XaKey(xid)) != 0; }

int EmptyXaHold::Flush(const Writer& write) {
    if (ended_ != ChainEnd::None) return 0;
    return holding_ ? Release(write) : 1;
}

int EmptyXaHold::Release(const Writer& write) {
    // Its XA START goes out: the files now start it.
    if (!Open(key_, false)) return 0;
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
