// What a login may do to whole databases, read from the server's own account of it (SHOW
// GRANTS), so that a copy can refuse before it drops anything a destination would not let it
// create again. Only grants on every database (*.*) and on database names or patterns (`db`.*)
// count: a table's grants never let a database be dropped or made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw {

class GrantedRights {
public:
    // The rows of SHOW GRANTS for the current login, as the server sends them.
    explicit GrantedRights(const std::vector<std::string>& grantLines);

    // False when the lines cannot settle it: a role granted whose own grants are not listed
    // (MySQL lists an active role's grants only on request), a partial revoke, a line that
    // cannot be read. Nothing may then be refused on their account.
    bool Known() const { return known_; }
    // Whether the privilege (upper case, "DROP", "CREATE") is granted on the database, by name
    // or by a pattern of `_` and `%` with `\` escapes; names compare without regard to ASCII case,
    // so that a server that folds names is never refused wrongly.
    bool Allows(std::string_view privilege, std::string_view database) const;

private:
    struct Grant {
        bool everyDatabase = false;
        std::string pattern;                  // the database pattern when not everyDatabase
        std::vector<std::string> privileges;  // upper case, words joined by one blank
    };

    void ReadLine(std::string_view line, std::vector<std::string>& roles, std::vector<std::string>& grantees);

    std::vector<Grant> grants_;
    bool known_ = true;
};

}  // namespace tw
