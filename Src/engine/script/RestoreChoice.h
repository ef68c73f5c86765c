// Which statements of a backup file a restore limited to chosen objects runs. A statement runs
// when everything it changes is chosen, or when it changes only the session; one that belongs
// to objects not chosen is left out; one that reaches beyond every object (accounts, grants,
// global variables, files on the server, routines run, dynamic SQL it cannot see through) or
// names chosen and other objects at once is left out and said to be.
//
// It follows the statements in file order on the parser that splits them, so that the current
// database is the file's, and it remembers what each prepared statement was prepared from,
// reading the text of "PREPARE s FROM @v" from the destination itself: EXECUTE runs only what
// was allowed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class CSqlScriptParser;

namespace tw {

struct StatementReach;

class RestoreChoice {
public:
    enum class Verdict { Run, NotChosen, Outside };

    // The kind a database is asked about for a statement that drops or replaces it, and with it
    // whatever it holds: it runs only when the database is chosen whole, as the dump writes it.
    static constexpr int kWholeDatabase = -3;

    // Whether the object (names as the file's bytes) is chosen; kind SQL_KIND_DATABASE,
    // kWholeDatabase or 0 to 5.
    using Chosen = std::function<bool(const std::string& name, const std::string& database, int kind)>;
    // The value of a user variable on the destination; nothing when it is NULL or unreadable.
    using VariableValue = std::function<std::optional<std::string>(const std::string& name)>;

    Verdict Decide(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                   const VariableValue& value);

private:
    Verdict Judge(CSqlScriptParser& parser, std::string_view statement, const Chosen& chosen,
                  const VariableValue& value, bool prepared);
    Verdict JudgePrepare(CSqlScriptParser& parser, const StatementReach& reach, const Chosen& chosen,
                         const VariableValue& value);
    // The text a statement takes from a literal or from user variables (joined), if it can be had.
    static std::optional<std::string> SourceText(const StatementReach& reach, const VariableValue& value);

    std::map<std::string, Verdict> prepared_;
};

}  // namespace tw
