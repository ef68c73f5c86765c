// The XA transactions that a run of fragment statements leaves prepared: an XA PREPARE that no
// XA COMMIT or XA ROLLBACK of the same transaction followed. A replay that ends there leaves
// each of them prepared on its server, holding the locks of its rows, as the source was when
// its log was read; the user must end it, and so must be told its identifier.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw {

// An XA statement as the binary log writes it: its step and the transaction it names.
struct XaStep {
    enum class Kind { None, Start, End, Prepare, Commit, CommitOnePhase, Rollback };
    Kind How = Kind::None;
    std::string Xid;  // as written
    std::string Key;  // blanks removed, letters in upper case: the server writes either
    bool Ends() const { return How == Kind::Commit || How == Kind::CommitOnePhase || How == Kind::Rollback; }
};
XaStep ReadXaStep(std::string_view statement);
// An identifier as XaStep keeps it in Key.
std::string XaKey(std::string_view xid);

class PreparedXaList {
public:
    // Takes note of one statement (any statement: those that are not XA ones are passed over).
    void Follow(std::string_view statement);
    // The identifiers of the transactions left prepared, as their XA PREPARE wrote them, in
    // the order they were prepared.
    std::vector<std::string> Left() const;
    bool Empty() const { return prepared_.empty(); }

private:
    struct Prepared {
        std::string Key;  // blanks removed, letters in upper case: the server writes either
        std::string Shown;
    };
    std::vector<Prepared> prepared_;
};

}  // namespace tw
