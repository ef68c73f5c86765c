// The settings of a session that change how the server shows a definition (SHOW CREATE, the
// catalogue's columns): its sql_mode (NO_TABLE_OPTIONS leaves out a table's engine, the tables
// of a MERGE table, the link of a FEDERATED table and its folders; ANSI_QUOTES the quotes of
// names), sql_quote_show_create, the character set of its answers and its time zone. A file
// restored on the session may set any of them; what the restore of chosen objects reads of the
// destination is read under settings it fixes itself: no sql_mode, names quoted, the answer
// in the client's own character set (the bytes the file names objects with), UTC.
#pragma once

#include <optional>
#include <string>

class CMySQLEngine;

namespace tw {

struct ShownSettings {
    std::string sqlMode;
    std::string quoteShowCreate;         // "0" or "1"
    std::string client;                  // character_set_client
    std::string collation;               // collation_connection
    std::optional<std::string> results;  // character_set_results; NULL: answers as stored
    std::string timeZone;

    // Read of the session; nothing when it cannot be, or names a character set oddly.
    static std::optional<ShownSettings> Read(CMySQLEngine& engine);
    // Whether they are the fixed ones already.
    bool Fixed() const;
    // The SET statement that gives a session the fixed settings (in the client character set
    // and collation of these), read alike under any sql_mode.
    std::string FixingStatement(bool withClient) const;
    // The SET statement that puts these back, read under the fixed settings.
    std::string RestoringStatement() const;
};

// Holds the fixed settings on a session for one question and puts the session's own back
// exactly when it ends (the restore's session goes on with the file's settings).
class FixedShowing {
public:
    explicit FixedShowing(CMySQLEngine& engine);
    ~FixedShowing();
    FixedShowing(const FixedShowing&) = delete;
    FixedShowing& operator=(const FixedShowing&) = delete;

    // Whether the session shows definitions under the fixed settings now.
    bool Ready() const { return ready_; }
    // Puts the session's own settings back; false when the server refused (the session is
    // then unusable for the file as well: its connection is gone).
    bool PutBack();

private:
    CMySQLEngine& engine_;
    std::optional<ShownSettings> saved_;
    bool ready_ = false;
    bool changed_ = false;
};

}  // namespace tw
