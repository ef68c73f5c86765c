// The saved-connection list across a restart: IDs handed out at load never collide with those
// of connections added later, a name is taken whatever ID its holder has, and an added
// connection knows its entry in the file.
#include "stores/SavedConnections.h"

#include "StoresFixture.h"
#include "core/store/TaskStore.h"
#include "stores/ConnectionsFile.h"
#include "stores/StorePaths.h"

namespace tw::test {
namespace {

class SavedConnectionsTest : public StoresTest {
protected:
    static TConnection Named(const std::wstring& name, int id = -1) {
        TConnection connection;
        connection.Name = name;
        connection.ID = id;
        return connection;
    }
    static std::vector<TConnectionEntry> List() {
        const std::lock_guard lock(g_ConnectionsLock);
        return g_Connections;
    }
};

TEST_F(SavedConnectionsTest, ReloadThenAddGivesDistinctIdsAndRefusesTheSameName) {
    // A file from an earlier run: its IDs are those of that run (one of them the -1 of a
    // record that never had one).
    {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections = {TConnectionEntry{Named(L"first", 0)}, TConnectionEntry{Named(L"second", -1)}};
    }
    ASSERT_EQ(SaveConnectionList(ConnectionsFilePath(), g_DataFolder), 0);
    {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections.clear();
    }
    g_NextConnectionId = 0;  // a restart
    ASSERT_EQ(LoadConnectionList(ConnectionsFilePath()), 0);

    TConnection added = Named(L"third");
    ASSERT_EQ(AddSavedConnection(added), 0);
    const auto list = List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(list[0].ID, list[1].ID);
    EXPECT_NE(list[0].ID, list[2].ID);
    EXPECT_NE(list[1].ID, list[2].ID);
    EXPECT_EQ(list[2].ID, added.ID);
    EXPECT_EQ(FindConnectionIdByName(L"second"), list[1].ID);
    EXPECT_EQ(FindConnectionIdByName(L"Second"), -1);

    EXPECT_TRUE(ConnectionNameTaken(L"second", std::nullopt));
    EXPECT_TRUE(ConnectionNameTaken(L"second", list[0].ID));
    EXPECT_FALSE(ConnectionNameTaken(L"second", list[1].ID));  // the edited entry keeps its name
    EXPECT_FALSE(ConnectionNameTaken(L"fourth", std::nullopt));
}

TEST_F(SavedConnectionsTest, AnAddedConnectionIsEditedAndDeletedInItsOwnEntry) {
    TConnection a = Named(L"a");
    TConnection b = Named(L"b");
    ASSERT_EQ(AddSavedConnection(a), 0);
    ASSERT_EQ(AddSavedConnection(b), 0);
    auto list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Order, 0);
    EXPECT_EQ(list[1].Order, 1);

    TConnectionEntry edited = list[1];
    edited.Comment = L"changed";
    ASSERT_EQ(UpdateConnection(ConnectionsFilePath(), edited), 0);
    ASSERT_EQ(DeleteNamedEntry(L"Connections", L"Conn", list[1].Order, ConnectionsFilePath()), 0);
    const std::wstring xml = StoreXml(ConnectionsFilePath(), L"Connections");
    EXPECT_NE(xml.find(L"<Conn0>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<Name>a</Name>"), std::wstring::npos);
    EXPECT_EQ(xml.find(L"<Name>b</Name>"), std::wstring::npos);
    EXPECT_EQ(xml.find(L"changed"), std::wstring::npos);
}

}  // namespace
}  // namespace tw::test
