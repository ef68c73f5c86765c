// A statement of the binary log is judged by the objects it names, whatever default database
// its session had: kept when it changes chosen objects, left out when it changes none, and the
// chain's end where a restore could not repeat it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/LogStatementJudge.h"
#include "engine/script/SqlScriptParser.h"

namespace log_statement_judge_test {

using tw::LogVerdict;

struct Case {
    const char* statement;
    const char* use;  // the default database, null for none
    LogVerdict verdict;
};

// `q` whole (its new tables too), of `s` the table `a` alone, nothing else.
TBackupOptions Choice() {
    TDatabaseItem q;
    q.Name = L"q";
    TDatabaseItem s;
    s.Name = L"s";
    s.SelectState = 2;
    s.BackupNewContents = 0;
    s.arrTableList = {{OBJECT_KIND_TABLE, L"a", 3, 0}};
    TBackupOptions options;
    options.arrDatabase = {q, s};
    options.BackupNewDatabases = 0;
    return options;
}

// `charset`: the client character set of the statements, as their event gives it.
void ExpectVerdicts(const std::vector<Case>& cases, const std::string& charset = "utf8mb4") {
    tw::ChosenNames chosen;
    chosen.Follow(Choice(), tw::NameCase::Exact, {});
    chosen.StatementCharset(charset);
    for (const Case& c : cases) {
        CSqlScriptParser parser;
        parser.Reading.names = tw::NameCase::Exact;
        const std::string use = c.use ? c.use : "";
        const tw::LogJudgement judged = tw::JudgeLogStatement(parser, c.statement, c.use ? &use : nullptr, chosen);
        EXPECT_EQ(judged.verdict, c.verdict) << c.statement << " (USE " << (c.use ? c.use : "none") << ")";
        EXPECT_EQ(judged.reason.empty(), c.verdict != LogVerdict::EndChain) << c.statement << ": " << judged.reason;
    }
}

TEST(LogStatementJudge, AStatementBelongsToTheObjectsItNamesWhateverItsDefaultDatabase) {
    std::vector<Case> cases;
    for (const char* use : {static_cast<const char*>(nullptr), "q", "other"}) {
        for (const char* statement : {
                 "TRUNCATE TABLE q.a",
                 "RENAME TABLE q.b TO q.c",
                 "RENAME TABLE q.d TO q.e, q.f TO q.g",
                 "ALTER TABLE q.h RENAME TO q.i",
                 "DROP TABLE q.j",
                 "CREATE TABLE q.k LIKE q.l",
                 "CREATE TABLE q.m AS SELECT * FROM q.l",
                 "UPDATE q.n JOIN q.o ON q.n.id = q.o.id SET q.n.v = q.o.v",
                 "DELETE q.p FROM q.p JOIN q.o ON q.p.id = q.o.id",
                 "INSERT INTO q.r SELECT * FROM q.o",
             })
            cases.push_back({statement, use, LogVerdict::Keep});
        cases.push_back({"INSERT INTO other.t VALUES (1)", use, LogVerdict::LeaveOut});
        cases.push_back({"RENAME TABLE other.x TO other.y", use, LogVerdict::LeaveOut});
    }
    ExpectVerdicts(cases);
}

TEST(LogStatementJudge, NamesWithoutADatabaseBelongToTheDefaultOne) {
    ExpectVerdicts({
        {"USE q", "q", LogVerdict::Keep},
        {"USE other", "other", LogVerdict::LeaveOut},
        {"INSERT INTO t VALUES (1)", "q", LogVerdict::Keep},
        {"INSERT INTO t VALUES (1)", "other", LogVerdict::LeaveOut},
        {"INSERT INTO a VALUES (1)", "s", LogVerdict::Keep},
        {"INSERT INTO b VALUES (1)", "s", LogVerdict::LeaveOut},
        // Accounts live in the server's own database, whatever the session's default.
        {"CREATE USER 'u'@'localhost'", nullptr, LogVerdict::LeaveOut},
        {"SET TIMESTAMP = 1", "other", LogVerdict::Keep},
        {"COMMIT", nullptr, LogVerdict::Keep},
    });
}

// What a restore of the chain could not repeat ends it; what lies wholly outside it does not.
TEST(LogStatementJudge, WhatARestoreCouldNotRepeatEndsTheChain) {
    ExpectVerdicts({
        {"RENAME TABLE a TO A", "s", LogVerdict::EndChain},
        {"RENAME TABLE s.A TO s.a", nullptr, LogVerdict::EndChain},
        {"RENAME TABLE a TO _a_old, _a_new TO a", "s", LogVerdict::EndChain},
        {"ALTER TABLE s.a RENAME TO s.b", "q", LogVerdict::EndChain},
        {"RENAME TABLE q.b TO other.b", nullptr, LogVerdict::EndChain},
        {"RENAME TABLE other.b TO q.b", nullptr, LogVerdict::EndChain},
        {"INSERT INTO a SELECT * FROM _a_new", "s", LogVerdict::EndChain},
        {"INSERT INTO q.r SELECT * FROM other.t", nullptr, LogVerdict::EndChain},
        {"UPDATE q.n, other.t SET q.n.v = other.t.v", nullptr, LogVerdict::EndChain},
        {"CREATE TABLE q.m AS SELECT * FROM other.t", "other", LogVerdict::EndChain},
        {"DROP TABLE s.a, s.b", nullptr, LogVerdict::EndChain},
        // The copy-and-swap's new table is not chosen: made and filled without the chain.
        {"CREATE TABLE _a_new LIKE a", "s", LogVerdict::LeaveOut},
        {"INSERT INTO _a_new SELECT * FROM a", "s", LogVerdict::LeaveOut},
        {"RENAME TABLE b TO c", "s", LogVerdict::LeaveOut},
    });
}

// Names beyond ASCII sent in another character set than the server's are other bytes than the
// server's names of the same objects: "s.caf\xE9" in latin1 may be the chosen table. The chain
// ends there rather than leave out what it may hold; ASCII names compare as ever.
TEST(LogStatementJudge, NamesBeyondAsciiInAnotherCharacterSetEndTheChain) {
    const std::vector<Case> foreign = {
        {"INSERT INTO s.caf\xE9 VALUES (1)", nullptr, LogVerdict::EndChain},
        {"INSERT INTO caf\xE9 VALUES (1)", "s", LogVerdict::EndChain},
        {"RENAME TABLE s.a TO s.caf\xE9", nullptr, LogVerdict::EndChain},
        // A database the choice takes whole, or leaves out whole, needs no comparing of names.
        {"INSERT INTO q.caf\xE9 VALUES (1)", nullptr, LogVerdict::Keep},
        {"INSERT INTO caf\xE9 VALUES (1)", "q", LogVerdict::Keep},
        {"INSERT INTO caf\xE9 VALUES (1)", "other", LogVerdict::LeaveOut},
        {"INSERT INTO other.caf\xE9 VALUES (1)", "q", LogVerdict::LeaveOut},
        {"INSERT INTO q.t VALUES ('caf\xE9')", nullptr, LogVerdict::Keep},
        {"INSERT INTO other.t VALUES ('caf\xE9')", nullptr, LogVerdict::LeaveOut},
    };
    ExpectVerdicts(foreign, "latin1");
    // In the server's own character set the same bytes are compared as the server keeps them.
    ExpectVerdicts({{"INSERT INTO q.caf\xC3\xA9 VALUES (1)", nullptr, LogVerdict::Keep},
                    {"INSERT INTO other.caf\xC3\xA9 VALUES (1)", nullptr, LogVerdict::LeaveOut}},
                   "utf8mb4");
}

}  // namespace log_statement_judge_test
