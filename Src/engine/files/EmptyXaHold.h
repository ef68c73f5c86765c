// Of a fragment, or an incremental copy, limited to chosen objects: an XA transaction that held
// statements and of which none was chosen leaves no trace. Its boundaries alone would replay as
// an empty transaction left prepared on the target, under an identifier that may be in use
// there, and every restore would name it as left prepared. Its first statements are held until one of its own
// is kept; once it is prepared or ended with none kept, they are dropped, and so is the
// XA COMMIT or XA ROLLBACK that ends it later, in the same run or, carried by the chain, in a
// later one.
//
// A chain's files end only the XA transactions they prepared: an XA COMMIT or XA ROLLBACK of a
// transaction they never started would fail where the files are replayed, and the stock client
// stops there, or would end another session's transaction of that identifier on the target.
// The rollback of one prepared before the chain's full backup undoes nothing the files did and
// is dropped. Its commit ends the chain: the full backup could not see its changes (they were
// not committed at its snapshot) and no file of the chain holds them, and the server does not
// tell which databases a prepared transaction changed. So does a chain that would have to carry
// more transactions than it can: the writer stops, and the run that reads Ended() fails and
// closes the chain, so that the next run begins a new one with a full backup.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/binlog/PreparedXaList.h"

namespace tw {

class EmptyXaHold {
public:
    // Writes one statement's text; 1 to go on, 0 to stop.
    using Writer = std::function<int(const std::string&)>;

    // Why the chain cannot go on past the statement the hold stopped at.
    enum class ChainEnd {
        None,
        // The commit of an XA transaction prepared before the chain's full backup.
        CommitOfEarlierTransaction,
        // One more transaction left out than the chain can carry to its next run.
        TooManyLeftOut,
        // One more transaction prepared by the chain's files than it can carry.
        TooManyPrepared,
    };
    // The most transactions of each kind a chain carries to its next run: kMostCarried, unless
    // a test set fewer (a chain at the bound is quick to make then).
    static constexpr std::size_t kMostCarried = 100000;
    static std::size_t MostCarried();
    static void SetMostCarried(std::size_t most);

    // What one run of a chain hands to the next, identifiers as XaKey gives them.
    struct Carried {
        // Every XA transaction the chain's files started since its full backup was followed:
        // only then is an ending of one not listed known to be of a transaction they never
        // started (a chain of an earlier version writes it).
        bool Followed = false;
        // Prepared by the chain's files and not ended.
        std::vector<std::string> Prepared;
        // Prepared with nothing chosen, left out, and not ended.
        std::vector<std::string> LeftOut;
        bool operator==(const Carried&) const = default;
    };

    // Before the run: what the chain's earlier files left. A new file follows nothing until told.
    void Carry(const Carried& from);
    // After the run: what its file leaves for the next run of the chain.
    Carried State() const;
    // Why the writing stopped for good, and the identifier concerned as the statement wrote it
    // (a commit's) or as XaKey gives it: None while the chain goes on.
    ChainEnd Ended() const { return ended_; }
    const std::string& EndedXid() const { return endedXid_; }

    // A statement the selection keeps: written now (with what was held before it), held, or
    // dropped. The writer's result, or 1; 0 as well once the chain ended (Ended).
    int Kept(const std::string& text, const Writer& write);
    // A statement the selection left out.
    void LeftOut() {
        if (holding_) leftOut_ = true;
    }
    // A statement the selection judged: Kept, or LeftOut and 1.
    int Judged(const std::string& text, bool leftOut, const Writer& write) {
        if (!leftOut) return Kept(text, write);
        LeftOut();
        return 1;
    }
    // Whatever is held goes out as it stands (the file ends).
    int Flush(const Writer& write);
    // Forgets what is held (the file is closed or abandoned).
    void Clear() { Drop(); }
    // Forgets every transaction as well (a new file).
    void Forget();
    // Whether the transaction was prepared with nothing chosen and dropped, and has not ended
    // since: the fragment leaves nothing of it prepared.
    bool Dropped(const std::string& xid) const;

private:
    // A statement no transaction is held for.
    int Pass(const XaStep& step, const std::string& text, const Writer& write);
    // An XA COMMIT or XA ROLLBACK of a prepared transaction.
    int Ending(const XaStep& step, const std::string& text, const Writer& write);
    // Takes note that the chain's files started or prepared the transaction: false when the
    // chain cannot carry one more (the chain ended).
    bool Open(const std::string& key, bool prepared);
    // The chain ends at this statement: 0, the writers' stop.
    int End(ChainEnd why, const std::string& xid);
    int Release(const Writer& write);
    int DropAllButCharsets(const Writer& write);
    void Drop();

    bool holding_ = false;
    bool leftOut_ = false;
    std::string key_;
    std::vector<std::string> held_;
    std::size_t heldBytes_ = 0;
    std::set<std::string> dropped_;
    // Started by the chain's files and not ended: whether each was prepared.
    std::map<std::string, bool> open_;
    bool followed_ = false;
    ChainEnd ended_ = ChainEnd::None;
    std::string endedXid_;
};

}  // namespace tw
