// The judgement of a statement of a statement-format event of the binary log for a chain of
// chosen objects: by the objects it names, with or without a default database and whatever that
// database is (a name without its database belongs to the statement's default one). A statement
// that changes chosen objects is kept, one that changes none is left out. Where a restore of the
// chain could not repeat what it did, the chain ends there: a rename between a chosen name and
// one that is not, a statement that changes chosen and other objects at once, or one that
// writes chosen objects from tables, views or stored functions the chain does not hold.
#pragma once

#include <string>

#include "engine/files/ChosenNames.h"

class CSqlScriptParser;

namespace tw {

enum class LogVerdict { Keep, LeaveOut, EndChain };

struct LogJudgement {
    LogVerdict verdict = LogVerdict::Keep;
    // EndChain: why, naming the statement and its objects (bytes).
    std::string reason;
};

// The parser follows the statements (USE, what they create) and gives the server's reading.
LogJudgement JudgeLogStatement(CSqlScriptParser& parser, const std::string& statement,
                               const std::string* defaultDatabase, ChosenNames& chosen);

}  // namespace tw
