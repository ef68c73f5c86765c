/*
 * Checks a copy before it changes its destination and turns the first problem found into a refusal
 * line. CopyDestinationRefusal runs its tests in order and stops at the first hit: a server schema
 * as the target database, more than one dumped database going into one target, the source server
 * with a dumped database landing on itself, and a missing DROP or CREATE grant on a database the
 * copy replaces. Every query goes through an engine's dump session. A query that fails or returns
 * no row counts as unknown and refuses nothing. CheckCopyDestination posts the refusal as an error
 * line and returns -1.
 */
#include "execution/runners/CopyDestinationCheck.h"

#include <algorithm>
#include <optional>
#include <random>

#include "core/text/NoCase.h"
#include "engine/connection/GrantedRights.h"
#include "engine/dump/MySQLEngine.h"
#include "engine/dump/session/SessionRows.h"
#include "engine/files/ReceiverHelpers.h"
#include "platform/TextCodec.h"

namespace tw {
namespace {

// Each character is drawn from std::random_device modulo 16, so every call gives a fresh lock name
// for IsSameServer.
std::string RandomHex(std::size_t length) {
    std::random_device device;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += "0123456789abcdef"[device() % 16];
    return text;
}

// The first value of the statement's first row, or nothing when it failed or had none.
std::optional<CMySQLDumpSession::FirstValue> FirstValueOf(CMySQLEngine& engine, const std::string& statement) {
    CMySQLDumpSession::FirstValue value;
    // A NULL value still comes back, with Null set, so callers must test Null before they read
    // Text.
    if (engine.GetDumpSession().QueryFirstValue(statement, value) != 0 || !value.Row) return std::nullopt;
    return value;
}

// The databases of the selection the dump writes, as the source holds them.
std::vector<TDatabaseItem> DumpedDatabases(CMySQLEngine& source, const TBackupOptions& selection) {
    std::vector<TDatabaseItem> resolved;
    source.GetDumpSession().ResolveSelection(selection, resolved, selection.BackupNewDatabases,
                                             selection.DefaultBackupRecords, selection.DefaultBackupStruct);
    // Only items whose SelectState is above 1 are kept; ReplacedDatabases goes on to use only
    // state 3.
    std::erase_if(resolved, [](const TDatabaseItem& item) { return item.SelectState <= 1; });
    return resolved;
}

// The databases the copy drops and creates again on the destination: as the dump writes its
// DROP DATABASE, for a database chosen whole, never for the server's accounts and system views.
std::vector<std::wstring> ReplacedDatabases(const CopyDestination& copy, const std::vector<TDatabaseItem>& dumped) {
    std::vector<std::wstring> names;
    // Nothing is replaced when the run continues a chain from the binary log (Full false), or when
    // the selection writes no CREATE DATABASE.
    if (!copy.Full || !copy.Selection->AdvancedSettings.AddCreateDataBase) return names;
    for (const TDatabaseItem& item : dumped) {
        if (item.SelectState != 3) continue;
        // With IntoDatabase set, every item maps to that one name, so the duplicate test below
        // keeps it once: two items copied into "shop" give a single entry.
        const std::wstring name = copy.IntoDatabase.empty() ? item.Name : copy.IntoDatabase;
        if (name == L"mysql" || name == L"sys") continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// The names of the databases, at most a few of them, for a line.
std::wstring JoinedNames(const std::vector<TDatabaseItem>& databases) {
    constexpr std::size_t kShown = 5;
    std::wstring names;
    // For seven databases a to g this gives "a, b, c, d, e and 2 more".
    for (std::size_t i = 0; i < databases.size() && i < kShown; ++i)
        names += (i == 0 ? L"" : L", ") + databases[i].Name;
    if (databases.size() > kShown) names += L" and " + std::to_wstring(databases.size() - kShown) + L" more";
    return names;
}

// The destination database that is the source's own one, when the destination is the source.
std::optional<std::wstring> CopiedOntoItself(const CopyDestination& copy, const std::vector<TDatabaseItem>& dumped) {
    for (const TDatabaseItem& item : dumped)
        if (copy.IntoDatabase.empty() || EqualsNoCase(item.Name, copy.IntoDatabase)) return item.Name;
    return std::nullopt;
}

std::optional<std::wstring> LackingRights(CMySQLEngine& destination, const std::vector<std::wstring>& replaced) {
    if (replaced.empty()) return std::nullopt;
    std::vector<std::string> lines;
    // If SHOW GRANTS fails, or GrantedRights cannot read the grant lines, nothing is refused.
    if (ForEachRow(destination.GetDumpSession(), "SHOW GRANTS",
                   [&lines](const RowCells& row) { lines.emplace_back(row.At(0)); }) != 0)
        return std::nullopt;
    const GrantedRights rights(lines);
    if (!rights.Known()) return std::nullopt;
    // The login is used only in the message; if the query fails, the name is left empty.
    const auto login = FirstValueOf(destination, "SELECT CURRENT_USER()");
    for (const std::wstring& name : replaced) {
        // Names pass through the engine as the server's bytes widened one to one, so narrowing
        // them back gives the bytes the grants are matched against.
        const std::string bytes = WideToCp437(name);
        std::wstring lacking;
        for (const char* privilege : {"DROP", "CREATE"})
            if (!rights.Allows(privilege, bytes)) lacking += (lacking.empty() ? L"" : L" and ") + Utf8ToWide(privilege);
        if (lacking.empty()) continue;
        return FormatLogText(
            L"The copy is refused: the destination's login %s may not drop and create again "
            L"the database %s, which the copy replaces (its grants give no %s on it).",
            {login ? Cp437ToWide(login->Text) : std::wstring(), name, lacking});
    }
    return std::nullopt;
}

}  // namespace

bool IsSameServer(CMySQLEngine& source, CMySQLEngine& destination) {
    const std::string lock = "'tarnwell-copy-" + RandomHex(24) + "'";
    const auto taken = FirstValueOf(source, "SELECT GET_LOCK(" + lock + ", 0)");
    // GET_LOCK with a timeout of 0 returns 1 only when the lock is taken at once. The
    // destination's IS_USED_LOCK is then non-NULL only if a session on its own server holds that
    // name. The lock is released after asking. If the destination query fails, the test falls
    // through to the identity comparison.
    if (taken && !taken->Null && taken->Text == "1") {
        const auto holder = FirstValueOf(destination, "SELECT IS_USED_LOCK(" + lock + ")");
        FirstValueOf(source, "SELECT RELEASE_LOCK(" + lock + ")");
        if (holder) return !holder->Null;
    }
    // This fallback also runs when the lock could not be taken. It needs both servers to answer,
    // with a non-NULL value, and compares host name, port and data folder joined by spaces.
    const std::string identity = "SELECT CONCAT_WS(' ', @@hostname, @@port, @@datadir)";
    const auto here = FirstValueOf(source, identity);
    const auto there = FirstValueOf(destination, identity);
    return here && there && !here->Null && here->Text == there->Text;
}

std::optional<std::wstring> CopyDestinationRefusal(const CopyDestination& copy, CMySQLEngine& source,
                                                   CMySQLEngine& destination) {
    // This is tested first, before any query reaches either server.
    if (!copy.IntoDatabase.empty() && IsSystemSchemaName(copy.IntoDatabase))
        return FormatLogText(
            L"The copy is refused: its destination database %s is one of the server's own, "
            L"whose accounts or catalogues the copy would replace.",
            {copy.IntoDatabase});
    const std::vector<TDatabaseItem> dumped = DumpedDatabases(source, *copy.Selection);
    if (!copy.IntoDatabase.empty() && dumped.size() > 1)
        return FormatLogText(
            L"The copy is refused: a copy into one database takes one source database, and "
            L"the selection holds %d (%s). Each would replace the one before it in %s, so "
            L"that only the last would be left.",
            {std::to_wstring(dumped.size()), JoinedNames(dumped), copy.IntoDatabase});
    // On the same server, copying into a database other than every dumped one passes; only a copy
    // onto itself is refused here.
    if (IsSameServer(source, destination))
        if (const auto itself = CopiedOntoItself(copy, dumped))
            return FormatLogText(
                L"The copy is refused: the destination is the source server itself, and the "
                L"database %s would be copied onto itself, dropped before it is read.",
                {*itself});
    // When nothing is replaced, LackingRights returns nothing without querying the destination.
    return LackingRights(destination, ReplacedDatabases(copy, dumped));
}

int CheckCopyDestination(const CopyDestination& copy, CMySQLEngine& source, CMySQLEngine& destination,
                         TLogEntry& target, std::wstring& errorText) {
    const std::optional<std::wstring> refusal = CopyDestinationRefusal(copy, source, destination);
    if (!refusal) return 0;
    PostErrorLine(&target, &errorText, *refusal + L" Nothing was changed on the destination.");
    return -1;
}

}  // namespace tw
