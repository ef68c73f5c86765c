#include "engine/connection/GrantedRights.h"

#include <algorithm>
#include <utility>

#include "engine/text/SqlTokenReader.h"

namespace tw {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The server's match of a name against a database pattern of a grant.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '%') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (MatchesPattern(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (name.empty()) return false;
    if (pattern[0] == '_') return MatchesPattern(pattern.substr(1), name.substr(1));
    if (pattern[0] == '\\' && pattern.size() > 1) pattern.remove_prefix(1);
    return UpperAscii(pattern[0]) == UpperAscii(name[0]) && MatchesPattern(pattern.substr(1), name.substr(1));
}

// The name of an account or role as SHOW GRANTS writes it: quoted or bare.
std::string NameOf(const SqlToken& token) {
    if (token.kind == SqlTokenKind::String && token.text.size() >= 2)
        return token.text.substr(1, token.text.size() - 2);
    return token.text;
}

// Skips to TO and reads the grantee's name; empty when there is none.
std::string GranteeAfter(SqlTokenReader& reader) {
    for (SqlToken token = reader.Next(); token.kind != SqlTokenKind::End; token = reader.Next())
        if (token.IsWord("TO")) return NameOf(reader.Next());
    return {};
}

}  // namespace

GrantedRights::GrantedRights(const std::vector<std::string>& grantLines) {
    std::vector<std::string> roles;
    std::vector<std::string> grantees;
    for (const std::string& line : grantLines) ReadLine(line, roles, grantees);
    for (const std::string& role : roles)
        if (std::find(grantees.begin(), grantees.end(), role) == grantees.end()) known_ = false;
}

void GrantedRights::ReadLine(std::string_view line, std::vector<std::string>& roles,
                             std::vector<std::string>& grantees) {
    SqlTokenReader reader(line);
    const SqlToken first = reader.Next();
    if (first.IsWord("SET")) return;  // SET DEFAULT ROLE
    if (!first.IsWord("GRANT")) {
        known_ = false;  // the REVOKE of a partial revoke, or a line not understood
        return;
    }
    Grant grant;
    std::string privilege;
    int depth = 0;
    SqlToken token = reader.Next();
    const SqlToken head = token;
    for (; token.kind != SqlTokenKind::End; token = reader.Next()) {
        // Column lists of a privilege.
        if (token.IsPunct('(')) ++depth;
        if (token.IsPunct(')') && depth > 0) --depth;
        if (depth > 0 || token.IsPunct(')')) continue;
        if (token.IsWord("ON") || token.IsWord("TO")) break;
        if (token.IsPunct(',')) {
            grant.privileges.push_back(std::exchange(privilege, {}));
            continue;
        }
        if (!privilege.empty()) privilege += ' ';
        for (const char c : token.text) privilege += UpperAscii(c);
    }
    if (!privilege.empty()) grant.privileges.push_back(privilege);
    if (token.IsWord("TO")) {
        // A role granted to the login: its name stands where privileges stand.
        roles.push_back(NameOf(head));
        return;
    }
    if (!token.IsWord("ON")) {
        known_ = false;
        return;
    }
    const SqlToken object = reader.Next();
    if (object.IsPunct('*')) {
        grant.everyDatabase = true;
    } else if (object.IsName()) {
        grant.pattern = object.text;
    }
    // "db.*" only: "db.table" and the grants of routines (ON PROCEDURE ...) say nothing of the
    // database itself.
    const bool wholeDatabases =
        (grant.everyDatabase || !grant.pattern.empty()) && reader.Next().IsPunct('.') && reader.Next().IsPunct('*');
    grantees.push_back(GranteeAfter(reader));
    if (wholeDatabases) grants_.push_back(std::move(grant));
}

bool GrantedRights::Allows(std::string_view privilege, std::string_view database) const {
    for (const Grant& grant : grants_) {
        if (!grant.everyDatabase && !MatchesPattern(grant.pattern, database)) continue;
        for (const std::string& held : grant.privileges)
            if (held == privilege || held == "ALL" || held == "ALL PRIVILEGES") return true;
    }
    return false;
}

}  // namespace tw
