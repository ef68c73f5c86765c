/*
 * Tests the connection store: saving the in-memory connection list to an encrypted XML file,
 * loading it back, and appending, updating and swapping single entries in that file. The fixture
 * writes hand-built files with a Count header (Total and LastOrder) followed by ConnN elements. It
 * also reads and replaces g_Connections under g_ConnectionsLock. A save renumbers each entry's
 * Order by list position from zero, and a load takes Order from the N of ConnN. Loading hands out
 * fresh IDs, so tests copy the loaded ID into the expected entry before comparing whole entries.
 */
#include "stores/ConnectionsFile.h"

#include "StoresFixture.h"

namespace tw::test {
namespace {

class ConnectionsFileTest : public StoresTest {
protected:
    std::wstring Path() const { return DataW("connections.dat"); }

    // Only Name and Comment are set; every other field keeps the TConnectionEntry default.
    static TConnectionEntry Named(const std::wstring& name, const std::wstring& comment = {}) {
        TConnectionEntry entry;
        entry.Name = name;
        entry.Comment = comment;
        return entry;
    }

    // A file with the given entries (number, connection) and Count values.
    void WriteFile(const std::vector<std::pair<int, TConnectionEntry>>& entries, int total, int last) {
        // Each entry goes into a ConnN element whose N is the given number, not its position, so
        // tests can write gaps, out-of-order numbers and numbers above LastOrder.
        WriteStore(Path(), L"Connections", [&](CEncryptedXmlDocument& doc) {
            doc.AddChildAndEnter(L"Count");
            doc.AddChild(L"Total", std::to_wstring(total));
            doc.AddChild(L"LastOrder", std::to_wstring(last));
            for (const auto& [number, entry] : entries) {
                doc.MoveToRoot(1);
                doc.AddChildAndEnter(L"Conn" + std::to_wstring(number));
                WriteConnection(entry, doc);
            }
        });
    }

    // Copies (Order, Name) pairs under the lock in list order, so one comparison checks both the
    // numbering and the sequence.
    static std::vector<std::pair<int, std::wstring>> OrdersAndNames() {
        const std::lock_guard lock(g_ConnectionsLock);
        std::vector<std::pair<int, std::wstring>> out;
        for (const auto& entry : g_Connections) out.emplace_back(entry.Order, entry.Name);
        return out;
    }

    // Replaces the whole global list under its lock; tests call it with an empty list before
    // loading so that loaded entries can only come from the file.
    static void SetList(std::vector<TConnectionEntry> list) {
        const std::lock_guard lock(g_ConnectionsLock);
        g_Connections = std::move(list);
    }
};

TEST_F(ConnectionsFileTest, EmptyListRoundTrip) {
    // Worked case for an empty list: Total is 0, LastOrder is -1, and no ConnN element is written;
    // loading that file back gives an empty list.
    ASSERT_EQ(SaveConnectionList(Path(), g_DataFolder), 0);
    const std::wstring xml = StoreXml(Path(), L"Connections");
    EXPECT_NE(xml.find(L"<Total>0</Total>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<LastOrder>-1</LastOrder>"), std::wstring::npos);
    EXPECT_EQ(xml.find(L"Conn0"), std::wstring::npos);
    ASSERT_EQ(LoadConnectionList(Path()), 0);
    EXPECT_TRUE(OrdersAndNames().empty());
}

// Every field gets a non-default value, including a password with XML special characters and
// nested SSH, HTTP and proxy options, so any field lost or mis-escaped on save or load breaks the
// final equality.
TEST_F(ConnectionsFileTest, FullConnectionRoundTripAndRenumbering) {
    TConnectionEntry full = Named(L"full", L"c");
    full.ID = 7;
    full.Host = L"db.example";
    full.Port = 3307;
    full.Username = L"u";
    full.Password = L"p&<";
    full.UseCompression = 1;
    full.Charset = L"utf8mb4";
    full.DatabaseName = L"d";
    full.UseSocketFile = 1;
    full.SocketFilePath = L"/run/s.sock";
    full.UseSSL = 1;
    full.SSLOptions = {L"ca.pem", L"AES", 1, L"k.pem", L"c.pem"};
    full.SSLVerifyServerCert = 1;
    full.UseSSH = 1;
    full.SSHOptions.Host = L"jump";
    full.SSHOptions.Port = 2222;
    full.SSHOptions.AuthenticationMethod = 1;
    full.SSHOptions.PassPhrase = L"pp";
    full.SSHOptions.ProxyServer.ProxyType = 2;
    full.UseHTTP = 1;
    full.HTTPOptions.URL = L"https://t";
    full.HTTPOptions.AlwayUseBase64 = 1;
    full.HTTPOptions.ProxyServer.Port = 3128;
    full.ODBCOptions = {L"dsn", L"ou", L"op"};
    full.Order = 9;
    // Order 9 is not kept: the save renumbers by position, so "first" gets 0 and "full" gets 1, as
    // the next check expects.
    SetList({Named(L"first"), full});
    ASSERT_EQ(SaveConnectionList(Path(), g_DataFolder), 0);
    EXPECT_EQ(OrdersAndNames(), (std::vector<std::pair<int, std::wstring>>{{0, L"first"}, {1, L"full"}}));

    SetList({});
    ASSERT_EQ(LoadConnectionList(Path()), 0);
    // GetConnectionAt takes a list position, not an Order (the update test reads the entry stored
    // as Conn4 at position 1); position 2 is past the end and gives an empty result.
    const auto loaded = GetConnectionAt(1);
    ASSERT_TRUE(loaded);
    // The expected entry must carry the Order the save assigned, not the 9 it was built with.
    full.Order = 1;
    full.ID = loaded->ID;  // IDs are handed out afresh at load
    EXPECT_EQ(*loaded, full);
    EXPECT_FALSE(GetConnectionAt(2));
}

TEST_F(ConnectionsFileTest, LoadFollowsNumbersTotalAndLastOrder) {
    struct Case {
        std::vector<int> numbers;
        int total;
        int last;
        std::vector<int> expectedOrders;
    };
    // Expected results per case: numbers 0 and 2 keep their gap as orders 0 and 2. With 0, 1 and 5
    // under LastOrder 2, Conn5 is not loaded. Conn3 written before Conn1 still loads as 1 then 3.
    // A LastOrder of two billion loads just the two entries present.
    const Case cases[] = {
        {{0, 2}, 2, 2, {0, 2}},
        {{0, 1, 5}, 3, 2, {0, 1}},
        {{3, 1}, 2, 3, {1, 3}},
        {{0, 1}, 2, 2000000000, {0, 1}},  // a huge LastOrder costs nothing
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, TConnectionEntry>> entries;
        // Each name carries its number, so the name check below ties every loaded Order back to
        // the ConnN it came from.
        for (const int n : c.numbers) entries.emplace_back(n, Named(L"n" + std::to_wstring(n)));
        WriteFile(entries, c.total, c.last);
        SetList({});
        ASSERT_EQ(LoadConnectionList(Path()), 0);
        std::vector<int> orders;
        for (const auto& [order, name] : OrdersAndNames()) {
            orders.push_back(order);
            EXPECT_EQ(name, L"n" + std::to_wstring(order));
        }
        EXPECT_EQ(orders, c.expectedOrders) << c.numbers.size();
    }
}

// Only Conn1 has a Comment element. Conn2 therefore loads with Conn1's "one", while Conn0, which
// has nothing before it, gets the empty default. Host was never written, and entry 2 still ends up
// with "localhost".
TEST_F(ConnectionsFileTest, EntryLackingAKeyTakesThePreviousEntrysValue) {
    WriteStore(Path(), L"Connections", [](CEncryptedXmlDocument& doc) {
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"3");
        doc.AddChild(L"LastOrder", L"2");
        for (int n = 0; n < 3; ++n) {
            doc.MoveToRoot(1);
            doc.AddChildAndEnter(L"Conn" + std::to_wstring(n));
            doc.AddChildAndEnter(L"TCP_IP");
            doc.AddChild(L"Name", L"c" + std::to_wstring(n));
            doc.MoveToParent();
            // The Comment element is entered and never left; the next loop pass's MoveToRoot(1) is
            // what puts Conn2 back beside the other entries.
            if (n == 1) {
                doc.AddChildAndEnter(L"Comment");
                doc.AddChild(L"Comment", L"one");
            }
        }
    });
    ASSERT_EQ(LoadConnectionList(Path()), 0);
    EXPECT_EQ(GetConnectionAt(0)->Comment, L"");
    EXPECT_EQ(GetConnectionAt(1)->Comment, L"one");
    EXPECT_EQ(GetConnectionAt(2)->Comment, L"one");
    EXPECT_EQ(GetConnectionAt(2)->Host, L"localhost");
}

TEST_F(ConnectionsFileTest, AppendTakesTheNextNumber) {
    WriteFile({{0, Named(L"a")}, {2, Named(L"b")}}, 2, 2);
    TConnectionEntry added = Named(L"c");
    // The new number is one above the highest of LastOrder and the numbers in use. With Conn0 and
    // Conn2 and LastOrder 2, that gives 3, and Total and LastOrder are both rewritten to 3.
    ASSERT_EQ(AppendConnection(Path(), added), 0);
    EXPECT_EQ(added.Order, 3);
    const std::wstring xml = StoreXml(Path(), L"Connections");
    EXPECT_NE(xml.find(L"<Total>3</Total>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<LastOrder>3</LastOrder>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<Conn3>"), std::wstring::npos);

    // A LastOrder below an entry in use must not hide the new entry behind the old one.
    WriteFile({{0, Named(L"a")}, {4, Named(L"b")}}, 2, 1);
    // Worked case: the numbers in use are 0 and 4 and LastOrder is 1; the highest is 4, so the
    // entry gets 5, not 2.
    ASSERT_EQ(AppendConnection(Path(), added), 0);
    EXPECT_EQ(added.Order, 5);
}

// With no file on disk, the append writes the whole in-memory list first ("kept" as 0) and then
// the new entry as 1, as the reload afterwards shows.
TEST_F(ConnectionsFileTest, AppendToALostFileRebuildsItFromTheList) {
    SetList({Named(L"kept")});
    TConnectionEntry added = Named(L"new");
    ASSERT_EQ(AppendConnection(Path(), added), 0);
    EXPECT_EQ(added.Order, 1);
    SetList({});
    ASSERT_EQ(LoadConnectionList(Path()), 0);
    EXPECT_EQ(OrdersAndNames(), (std::vector<std::pair<int, std::wstring>>{{0, L"kept"}, {1, L"new"}}));
}

TEST_F(ConnectionsFileTest, UpdateRewritesInPlaceAndRefusesAMissingEntry) {
    WriteFile({{0, Named(L"a")}, {4, Named(L"b")}}, 2, 4);
    TConnectionEntry changed = Named(L"b2", L"changed");
    changed.Order = 4;
    changed.SSHOptions.ProxyServer.Host = L"px";
    // The update rewrites the element for the entry's Order (Conn4); setting a nested SSH proxy
    // host checks that sub-structures are rewritten as well.
    ASSERT_EQ(UpdateConnection(Path(), changed), 0);
    ASSERT_EQ(LoadConnectionList(Path()), 0);
    changed.ID = GetConnectionAt(1)->ID;  // IDs are handed out afresh at load
    EXPECT_EQ(*GetConnectionAt(1), changed);

    const std::wstring before = StoreXml(Path(), L"Connections");
    changed.Order = 7;
    // There is no Conn7: the call returns -1 and the stored XML stays identical to the snapshot
    // taken before.
    EXPECT_EQ(UpdateConnection(Path(), changed), -1);
    EXPECT_EQ(StoreXml(Path(), L"Connections"), before);
}

TEST_F(ConnectionsFileTest, SwapExchangesContentsAndLeavesNoTemporaryName) {
    WriteFile({{1, Named(L"A")}, {4, Named(L"B")}}, 2, 4);
    // The swap exchanges the contents of Conn1 and Conn4 while the numbers stay, so after loading
    // Order 1 holds "B" and Order 4 holds "A".
    ASSERT_EQ(SwapConnections(Path(), 1, 4), 0);
    const std::wstring xml = StoreXml(Path(), L"Connections");
    EXPECT_EQ(xml.find(L"ConnTemp"), std::wstring::npos);
    ASSERT_EQ(LoadConnectionList(Path()), 0);
    EXPECT_EQ(OrdersAndNames(), (std::vector<std::pair<int, std::wstring>>{{1, L"B"}, {4, L"A"}}));

    // Number 3 is not in the file, so the swap fails with -1 and the file keeps the XML from after
    // the first swap.
    EXPECT_EQ(SwapConnections(Path(), 1, 3), -1);
    EXPECT_EQ(StoreXml(Path(), L"Connections"), xml);
}

}  // namespace
}  // namespace tw::test
