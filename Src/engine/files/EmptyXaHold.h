// Of a fragment, or an incremental copy, limited to chosen objects: an XA transaction that held
// statements and of which none was chosen leaves no trace. Its boundaries alone would replay as
// an empty transaction left prepared on the target, under an identifier that may be in use
// there, and every restore would name it as left prepared. Its first statements are held until one of its own
// is kept; once it is prepared or ended with none kept, they are dropped, and so is the
// XA COMMIT or XA ROLLBACK that ends it later in the same run.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tw {

class EmptyXaHold {
public:
    // Writes one statement's text; 1 to go on, 0 to stop.
    using Writer = std::function<int(const std::string&)>;

    // A statement the selection keeps: written now (with what was held before it), held, or
    // dropped. The writer's result, or 1.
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
    // Forgets the transactions dropped as well (a new file).
    void Forget() {
        Drop();
        dropped_.clear();
    }
    // Whether the transaction was prepared with nothing chosen and dropped, and has not ended
    // since: the fragment leaves nothing of it prepared.
    bool Dropped(const std::string& xid) const;

private:
    int Release(const Writer& write);
    int DropAllButCharsets(const Writer& write);
    void Drop();

    bool holding_ = false;
    bool leftOut_ = false;
    std::string key_;
    std::vector<std::string> held_;
    std::size_t heldBytes_ = 0;
    std::set<std::string> dropped_;
};

}  // namespace tw
