// Which saved connection the settings of a server page are: a field that differs makes them
// none; what the page does not show, and the two ways of writing a character set, do not.
#include "ui/dialogs/connection/SavedConnectionMatch.h"

#include <gtest/gtest.h>

#include <functional>

namespace saved_connection_match_test {

// Every field gets a value unlike a fresh connection's, so each case below that changes one field
// really changes it. Entries built with different names but the same host carry identical settings
// otherwise.
TConnectionEntry Saved(const wchar_t* name, const wchar_t* host) {
    TConnectionEntry entry;
    entry.ID = 4;
    entry.Order = 2;
    entry.Name = name;
    entry.Comment = L"the office's server";
    entry.Host = host;
    entry.Port = 3307;
    entry.Username = L"backup";
    entry.Password = L"secret";
    entry.Charset = L"latin1";
    entry.UseSSL = 1;
    entry.SSLOptions.CA = L"/etc/ssl/office-ca.pem";
    return entry;
}

// The page's copy of a saved connection, as choosing it makes it.
TConnection Shown(const TConnection& saved) {
    // The page's copy loses the ID and the name; since the "as chosen" case still matches, neither
    // takes part in the comparison.
    TConnection shown = saved;
    shown.ID = -1;
    shown.Name.clear();
    return shown;
}

// Each case starts from a fresh copy of the saved entry and changes one thing. Both functions must
// agree: HoldsSavedSettings compares with one entry, and MatchingSavedConnection finds index 0 in
// a one-entry list, or -1.
TEST(SavedConnectionMatch, AFieldThatDiffersIsAnotherConnection) {
    struct Case {
        const char* what;
        std::function<void(TConnection&)> change;
        bool same;
    };
    // The host and password comparisons keep letter case: "OFFICE" is not "office", and "secreT"
    // is not "secret". An SSL path or socket file that differs is a different connection, even
    // with everything else equal.
    const Case cases[] = {
        {"as chosen", [](TConnection&) {}, true},
        {"the comment, database and ODBC the page does not show",
         [](TConnection& c) {
             // None of these four fields is compared, so changing all of them together still
             // matches.
             c.Comment = L"other";
             c.DatabaseName = L"shop";
             c.UseODBC = 1;
             c.ODBCOptions.DSNName = L"dsn";
         },
         true},
        {"the host", [](TConnection& c) { c.Host = L"db.example"; }, false},
        {"the host's case", [](TConnection& c) { c.Host = L"OFFICE"; }, false},
        {"the port", [](TConnection& c) { c.Port = 3306; }, false},
        {"the user", [](TConnection& c) { c.Username = L"root"; }, false},
        {"the password", [](TConnection& c) { c.Password = L"secreT"; }, false},
        {"no password", [](TConnection& c) { c.Password.clear(); }, false},
        {"the character set", [](TConnection& c) { c.Charset = L"utf8mb4"; }, false},
        {"SSL off", [](TConnection& c) { c.UseSSL = 0; }, false},
        {"the SSL settings only", [](TConnection& c) { c.SSLOptions.CA = L"/etc/ssl/other.pem"; }, false},
        {"SSH on", [](TConnection& c) { c.UseSSH = 1; }, false},
        {"the socket file", [](TConnection& c) { c.SocketFilePath = L"/run/mysqld/mysqld.sock"; }, false},
        {"compression", [](TConnection& c) { c.UseCompression = 1; }, false},
    };
    const TConnectionEntry saved = Saved(L"Office", L"office");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TConnection shown = Shown(saved);
        c.change(shown);
        EXPECT_EQ(HoldsSavedSettings(shown, saved), c.same);
        // The chosen index 0 is the only entry, so a match can only be 0 and a mismatch is -1.
        EXPECT_EQ(MatchingSavedConnection(shown, {saved}, 0), c.same ? 0 : -1);
    }
}

// Each pair is a page spelling and a saved spelling that must compare equal. "\r\r" saved equals
// "Do not detect" shown, in either letter case, and an empty saved set equals "Automatically
// detect".
TEST(SavedConnectionMatch, ACharacterSetWrittenEitherWayIsTheSame) {
    const std::pair<const wchar_t*, const wchar_t*> same[] = {
        {L"Do not detect", L"\r\r"},
        {L"do not detect", L"Do not detect"},
        {L"Automatically detect", L""},
    };
    for (const auto& [shownCharset, savedCharset] : same) {
        TConnectionEntry saved = Saved(L"Office", L"office");
        saved.Charset = savedCharset;
        TConnection shown = Shown(saved);
        shown.Charset = shownCharset;
        // PrintToString puts the failing spelling in the message, since the loop has no
        // SCOPED_TRACE.
        EXPECT_TRUE(HoldsSavedSettings(shown, saved)) << testing::PrintToString(std::wstring(shownCharset));
    }
}

// Two saved connections with the same settings: the one the user chose stays named; an edit
// that leaves it for the other names that one.
TEST(SavedConnectionMatch, TheChosenOneStaysNamedWhileItMatches) {
    // Entries 0 and 2 differ only in name, so both hold the office settings; entry 1 differs by
    // its host.
    const std::vector<TConnectionEntry> saved{Saved(L"Office", L"office"), Saved(L"Backup", L"backup"),
                                              Saved(L"Office again", L"office")};
    const TConnection office = Shown(saved[0]);
    // The chosen entry wins while it matches: chosen 2 gives 2, not the earlier 0.
    EXPECT_EQ(MatchingSavedConnection(office, saved, 2), 2);
    EXPECT_EQ(MatchingSavedConnection(office, saved, 0), 0);
    // No choice (-1), a chosen entry that no longer matches (1) and an index past the end (9) all
    // fall back to the first matching entry, 0.
    EXPECT_EQ(MatchingSavedConnection(office, saved, -1), 0);
    EXPECT_EQ(MatchingSavedConnection(office, saved, 1), 0) << "the chosen one no longer matches";
    EXPECT_EQ(MatchingSavedConnection(office, saved, 9), 0) << "an index past the list";
    TConnection edited = office;
    edited.Host = L"backup";
    // An edit to host "backup" matches entry 1 even though 0 was chosen. "backu" matches nothing,
    // so the host must be whole, not a prefix.
    EXPECT_EQ(MatchingSavedConnection(edited, saved, 0), 1);
    edited.Host = L"backu";
    EXPECT_EQ(MatchingSavedConnection(edited, saved, 1), -1);
    EXPECT_EQ(MatchingSavedConnection(office, {}, 0), -1);
}


// Letters typed into the list choose by the start of the name, in any case; a letter that no
// name goes on with starts again.
TEST(SavedConnectionMatch, TypedLettersChooseByTheStartOfTheName) {
    // `typed` carries the letters across calls as they were typed, with their case. Trace:
    // "oFfice" matches "Office" (0) first. "oFfice2" goes past "Office", so "office2" (1). Adding
    // 's' matches nothing, so typing restarts at "s", giving "Store" (2). "str" skips "Store" for
    // "Straße" (3). "x" fails even alone, so the result is -1 with `typed` emptied, and the next
    // 'S' starts over.
    const std::vector<std::wstring> names{L"Office", L"office2", L"Store", L"Straße"};
    std::wstring typed;
    const struct {
        wchar_t key;
        int chosen;
        const wchar_t* typedAfter;
    } keys[] = {
        {L'o', 0, L"o"},   {L'F', 0, L"oF"},  {L'f', 0, L"oFf"}, {L'i', 0, L"oFfi"}, {L'c', 0, L"oFfic"},
        {L'e', 0, L"oFfice"}, {L'2', 1, L"oFfice2"}, {L's', 2, L"s"}, {L't', 2, L"st"}, {L'r', 3, L"str"},
        {L'a', 3, L"stra"}, {L'x', -1, L""}, {L'S', 2, L"S"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(1, k.key)));
        EXPECT_EQ(ConnectionByTypedName(names, typed, k.key), k.chosen);
        EXPECT_EQ(typed, k.typedAfter);
    }
    typed.clear();
    // An empty list chooses nothing, whatever the letter.
    EXPECT_EQ(ConnectionByTypedName({}, typed, L'a'), -1);
}

}  // namespace saved_connection_match_test
