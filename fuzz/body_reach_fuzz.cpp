// Feeds the reader of bodies (BodyReach) and the choice of a restore that judges them with
// statements of a body made of the fuzzer's bytes, put into a trigger, a procedure, a function or
// an event of the chosen database "shop" (but for its table "secret"), read as the mode byte
// says (the server, NO_BACKSLASH_ESCAPES, ANSI_QUOTES):
// - a statement that stays inside the chosen objects, put before the body's statements, is read
//   as one statement more and changes nothing of how the others are read, and a body that
//   reaches past the chosen objects keeps doing so with it;
// - a trigger the target holds with that body judges an INSERT into its table as the file's
//   CREATE TRIGGER with the same body is judged: one the restore would not make leaves the
//   INSERT out.
//
// Input: the mode byte, then the body's statements.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/script/BodyReach.h"
#include "engine/script/RestoreChoice.h"
#include "engine/script/SqlScriptParser.h"

namespace {

using tw::RestoreChoice;
using Verdict = RestoreChoice::Verdict;

struct Server {
    unsigned long version;
    bool mariaDb;
};
constexpr Server kServers[] = {{100611, true}, {110402, true}, {80036, false}, {0, true}};

constexpr std::string_view kInside = "SET @fuzz_inside = 1; ";

bool Chosen(const std::string& name, const std::string& database, int kind) {
    if (kind == RestoreChoice::kWholeDatabase) return false;
    return database == "shop" && name != "secret";
}

std::string SqlModeOf(uint8_t mode) {
    std::string sqlMode = (mode & 4) ? "NO_BACKSLASH_ESCAPES" : "";
    if (mode & 8) sqlMode += sqlMode.empty() ? "ANSI_QUOTES" : ",ANSI_QUOTES";
    return sqlMode;
}

// The statement that makes an object of the form the mode byte chooses, with `body` between
// BEGIN NOT ATOMIC and END (so that a body beginning with those words reads the same with a
// statement before it).
std::string Made(uint8_t mode, const std::string& body) {
    static const char* const kHeads[] = {
        "CREATE TRIGGER tr AFTER INSERT ON orders FOR EACH ROW ",
        "CREATE PROCEDURE p(IN n INT) ",
        "CREATE FUNCTION f(n INT) RETURNS INT ",
        "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO ",
    };
    return std::string(kHeads[(mode >> 4) & 3]) + "BEGIN NOT ATOMIC " + body + " END";
}

// A restore that has read "USE shop" on the server the mode chooses, with the target's
// triggers on "orders" given.
class Judge {
public:
    explicit Judge(uint8_t mode, std::vector<RestoreChoice::TargetTrigger> triggers = {})
        : triggers_(std::move(triggers)) {
        const Server& server = kServers[mode & 3];
        tw::SqlReading reading;
        reading.version = server.version;
        reading.mariaDb = server.mariaDb;
        RestoreChoice::Session session{SqlModeOf(mode), "utf8mb4"};
        choice_.Follow(reading, [session] { return session; }, nullptr);
        RestoreChoice::TargetObjects objects;
        objects.triggers = [this](const std::string& database, const std::string& table) {
            const bool orders = database == "shop" && table == "orders";
            return RestoreChoice::TargetAnswer<std::vector<RestoreChoice::TargetTrigger>>{
                orders ? triggers_ : std::vector<RestoreChoice::TargetTrigger>{}, {}};
        };
        choice_.FollowObjects(std::move(objects));
        Decide("USE shop");
    }

    Verdict Decide(const std::string& statement) {
        const Verdict verdict = choice_.Decide(parser_, statement, Chosen, nullptr);
        if (verdict == Verdict::Run) choice_.Ran(0);
        return verdict;
    }

private:
    std::vector<RestoreChoice::TargetTrigger> triggers_;
    CSqlScriptParser parser_;
    RestoreChoice choice_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string made = Made(mode, body);
    const std::string inside = Made(mode, std::string(kInside) + body);

    tw::SqlReading server;
    server.version = kServers[mode & 3].version;
    server.mariaDb = kServers[mode & 3].mariaDb;
    const tw::SqlReading reading = tw::ReadingOfSession(SqlModeOf(mode), "utf8mb4", server);
    const tw::BodyReach plain = tw::ReadBodyReach(made, reading);
    const tw::BodyReach more = tw::ReadBodyReach(inside, reading);
    if (plain.readable != more.readable) __builtin_trap();
    if (plain.readable) {
        if (more.statements.size() != plain.statements.size() + 1) __builtin_trap();
        for (std::size_t at = 0; at < plain.statements.size(); ++at)
            if (more.statements[at + 1] != plain.statements[at]) __builtin_trap();
        if (more.schedule != plain.schedule) __builtin_trap();
    }

    const Verdict verdict = Judge(mode).Decide(made);
    if (verdict == Verdict::Outside && Judge(mode).Decide(inside) != Verdict::Outside) __builtin_trap();

    // The same body in a trigger the target holds on "orders", made under the same sql_mode.
    if (((mode >> 4) & 3) == 0 && verdict == Verdict::Outside) {
        Judge target(mode, {{"orders", "tr", tw::kRowsAdded, SqlModeOf(mode), made}});
        if (target.Decide("INSERT INTO orders VALUES (1)") != Verdict::Outside) __builtin_trap();
    }
    return 0;
}
