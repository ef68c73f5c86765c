// The manager's commands in sequence, each compared with what connections.dat holds after it
// (decrypted), and a reload of that file into the same order.
#include "ui/dialogs/connection/SavedConnectionRows.h"

#include <gtest/gtest.h>

#include "core/xml/EncryptedXmlDocument.h"
#include "stores/ConnectionsFile.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"

namespace tw::test {
namespace {

// Each check compares three places: the grid rows held by CSavedConnectionRows, the shared
// g_Connections list, and a fresh read of the connections file.
class ManagerRows : public StoresTest {
protected:
    // The names of the file's entries in the order of their numbers.
    static std::vector<std::wstring> FileNames() {
        // The shared list is swapped out under the lock so the load fills an empty list from the
        // file alone. It is swapped back afterwards, leaving the in-memory list as it was.
        std::vector<TConnectionEntry> saved;
        {
            const std::lock_guard lock(g_ConnectionsLock);
            saved.swap(g_Connections);
        }
        EXPECT_EQ(LoadConnectionList(ConnectionsFilePath()), 0);
        std::vector<std::wstring> names;
        const std::lock_guard lock(g_ConnectionsLock);
        for (const TConnectionEntry& entry : g_Connections) names.push_back(entry.Name);
        g_Connections.swap(saved);
        return names;
    }
    std::vector<std::wstring> GridNames() const {
        std::vector<std::wstring> names;
        // Cells[0] is the name column.
        for (const auto& row : rows.Rows()) names.push_back(row.Cells[0]);
        return names;
    }
    static std::vector<std::wstring> ListNames() {
        std::vector<std::wstring> names;
        const std::lock_guard lock(g_ConnectionsLock);
        for (const TConnectionEntry& entry : g_Connections) names.push_back(entry.Name);
        return names;
    }
    int Add(const std::wstring& name) {
        TConnection connection;
        connection.Name = name;
        return rows.Add(connection);
    }
    void ExpectEverywhere(const std::vector<std::wstring>& names) {
        EXPECT_EQ(GridNames(), names);
        EXPECT_EQ(ListNames(), names);
        EXPECT_EQ(FileNames(), names);
    }

    CSavedConnectionRows rows;
};

using Names = std::vector<std::wstring>;

TEST_F(ManagerRows, CommandsKeepGridListAndFileInStep) {
    rows.Fill();
    EXPECT_EQ(Add(L"a"), 0);
    EXPECT_EQ(Add(L"b"), 1);
    EXPECT_EQ(Add(L"c"), 2);
    EXPECT_EQ(Add(L"d"), 3);
    ExpectEverywhere({L"a", L"b", L"c", L"d"});

    // Row 0 cannot move up, so only row 2 moves, to row 1; the result is that row's new index.
    EXPECT_EQ(rows.MoveUp({0, 2}), 1);  // the first row stays
    ExpectEverywhere({L"a", L"c", L"b", L"d"});
    // Rows are moved bottom first: row 3 cannot move down, and row 2 ("b") swaps past it to row 3,
    // which is returned.
    EXPECT_EQ(rows.MoveDown({2, 3}), 3);  // the last row stays
    ExpectEverywhere({L"a", L"c", L"d", L"b"});

    int row = -1;
    // Of rows 0 and 3, the later one, 3, is the edit target, and it comes back through `row`.
    auto edited = rows.EditTarget({0, 3}, row);  // the last selected row is edited
    ASSERT_TRUE(edited);
    EXPECT_EQ(row, 3);
    edited->Name = L"B";
    edited->Password = L"secret";
    edited->UseSSL = 1;
    rows.ApplyEdit(row, *edited);
    ExpectEverywhere({L"a", L"c", L"d", L"B"});
    // Fields the test did not set show the connection's defaults. The password is masked, and SSL
    // is added to the protocol column.
    EXPECT_EQ(rows.Rows()[3].Cells,
              (std::vector<std::wstring>{L"B", L"localhost", L"3306", L"TCP/IP, SSL", L"root", L"****", L""}));

    // Deleting rows 1 and 2 of four leaves two, and the returned 1 is the row to select next.
    // Deleting the last row returns -1 once nothing is left.
    EXPECT_EQ(rows.Delete({1, 2}), 1);
    ExpectEverywhere({L"a", L"B"});
    EXPECT_EQ(rows.Delete({1}), 0);
    EXPECT_EQ(rows.Delete({0}), -1);
    ExpectEverywhere({});
}

// The grid still shows a b while the shared list now holds b a. EditTarget then refuses the edit
// and refills the grid from the list, and MoveUp on a row past the end returns -1.
TEST_F(ManagerRows, AStaleRowIsRefilledNotEdited) {
    rows.Fill();
    Add(L"a");
    Add(L"b");
    {
        // Another window changed the list meanwhile.
        const std::lock_guard lock(g_ConnectionsLock);
        std::swap(g_Connections[0], g_Connections[1]);
    }
    int row = -1;
    EXPECT_FALSE(rows.EditTarget({1}, row));
    EXPECT_EQ(GridNames(), (Names{L"b", L"a"}));
    EXPECT_EQ(rows.MoveUp({5}), -1);
}

// A second argument of 1 sorts ascending and 0 sorts descending.
TEST(SortSelectedRows, BothDirections) {
    std::vector<int> rows{3, 0, 7, 1};
    SortSelectedRows(rows, 1);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 3, 7}));
    SortSelectedRows(rows, 0);
    EXPECT_EQ(rows, (std::vector<int>{7, 3, 1, 0}));
}

}  // namespace
}  // namespace tw::test
