/*
 * Keeps the connections file in step with the in-memory list g_Connections, through a whole-list
 * save, a one-entry append, an in-place update, a swap and a load. On disk, each entry is an
 * element named by the prefix plus a number, and a Count element holds Total and LastOrder. An
 * entry's Order field carries that number, which is how UpdateConnection and SwapConnections find
 * its element. Append, swap and update first make sure the file loads, rebuilding it from the list
 * if not. File access runs under the store files guard, and the list lock is taken only while that
 * guard is not held.
 */
#include "stores/ConnectionsFile.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "core/program/StoreLock.h"
#include "core/text/DecimalText.h"
#include "core/xml/FieldTree.h"
#include "platform/FolderCreation.h"
#include "stores/NumberedEntries.h"
#include "stores/StoreBlocks.h"
#include "stores/StorePaths.h"

namespace {

constexpr wchar_t kRoot[] = L"Connections";
constexpr wchar_t kEntryPrefix[] = L"Conn";

std::wstring EntryName(int number) { return kEntryPrefix + std::to_wstring(number); }

// A file that cannot be loaded is rebuilt from the list in memory. The store lock is not
// held meanwhile: the rebuild takes the list's lock, and the lock order is list before store.
bool Loadable(const std::wstring& path) {
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    return doc.Load(path, tw::StorePassword(), kRoot) == 0;
}

// 0 when the file loads; otherwise the rebuild's result, with g_DataFolder as the folder it makes.
int EnsureLoadable(const std::wstring& path) { return Loadable(path) ? 0 : SaveConnectionList(path, g_DataFolder); }

}  // namespace

int WriteConnection(const TConnectionEntry& entry, CEncryptedXmlDocument& doc) {
    const TConnection& connection = entry;
    tw::WriteFields(tw::ConnectionBlockFields(), &connection, doc);
    // Leaving the cursor at the root lets the caller add the next entry as a sibling, not inside
    // this block.
    doc.MoveToRoot(1);
    return 0;
}

int ReadConnection(CEncryptedXmlDocument& doc, int number, TConnectionEntry& entry) {
    TConnection& connection = entry;
    tw::ReadFields(tw::ConnectionBlockFields(), &connection, doc);
    // Order records the element number so that later updates and swaps reach the same element.
    entry.Order = number;
    doc.MoveToRoot(1);
    return 0;
}

int SaveConnectionList(const std::wstring& path, const std::wstring& folder) {
    const int code = tw::MakeFolder(folder);
    if (!tw::FolderCreationSucceeded(code)) return code;
    std::vector<TConnectionEntry> entries;
    {
        const std::lock_guard lock(g_ConnectionsLock);
        // The list is copied so that building and saving the file need neither the list lock nor
        // nesting it inside the store guard.
        entries = g_Connections;
    }
    const int count = static_cast<int>(entries.size());
    CEncryptedXmlDocument doc;
    doc.NewDocument(kRoot);
    doc.AddChildAndEnter(L"Count");
    doc.AddChild(L"Total", std::to_wstring(count));
    // An empty list writes -1 here, which AppendConnection turns into number 0.
    doc.AddChild(L"LastOrder", std::to_wstring(count - 1));
    for (int i = 0; i < count; ++i) {
        doc.MoveToRoot(1);
        if (doc.AddChildAndEnter(EntryName(i)) != 0) return -1;
        WriteConnection(entries[static_cast<std::size_t>(i)], doc);
    }
    int saved = 0;
    {
        const tw::StoreFilesGuard guard;
        saved = doc.Save(path, tw::StorePassword());
    }
    if (saved != 0) return saved;
    // Order is set from each entry's position in the copy, only after a successful save; the bound
    // on both sizes covers a list that shrank meanwhile, e.g. a copy of 3 and a list of 2
    // renumbers only 0 and 1.
    const std::lock_guard lock(g_ConnectionsLock);
    for (std::size_t i = 0; i < g_Connections.size() && i < entries.size(); ++i)
        g_Connections[i].Order = static_cast<int>(i);
    return 0;
}

int AppendConnection(const std::wstring& path, TConnectionEntry& entry) {
    if (const int ensured = EnsureLoadable(path); ensured != 0) return ensured;
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (doc.Load(path, tw::StorePassword(), kRoot) != 0) return -1;
    if (doc.MoveTo(L"Count") != 0) return -1;
    const int total = tw::ReadDecimalInt32(doc.GetChildContent(L"Total"));
    int last = tw::ReadDecimalInt32(doc.GetChildContent(L"LastOrder"));
    // A number already in use would hide the new entry behind the old one.
    const auto positions = tw::NumberedEntries(doc, kEntryPrefix);
    // positions is keyed by entry number, so its last key is the highest; e.g. LastOrder 2 with a
    // Conn5 present gives 5, and the new entry becomes 6.
    if (!positions.empty()) last = std::max(last, positions.rbegin()->first);
    // Keeps last + 1 and total + 1 from overflowing.
    if (last >= INT_MAX - 1 || total >= INT_MAX) return -1;
    // A negative LastOrder, such as -1 from an empty list, yields 0.
    const int number = std::max(last + 1, 0);
    doc.MoveToRoot(1);
    if (doc.AddChildAndEnter(EntryName(number)) != 0) return -1;
    WriteConnection(entry, doc);
    doc.MoveTo(L"Count");
    doc.SetChildContent(L"Total", std::to_wstring(total + 1));
    doc.SetChildContent(L"LastOrder", std::to_wstring(number));
    const int saved = doc.Save(path, tw::StorePassword());
    // Order changes only after a successful save, so a failed append leaves the entry as it was.
    if (saved == 0) entry.Order = number;
    return saved;
}

int UpdateConnection(const std::wstring& path, const TConnectionEntry& entry) {
    // The list already holds the changed connection: a lost file is rebuilt from it.
    if (!Loadable(path)) return SaveConnectionList(path, g_DataFolder);
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (doc.Load(path, tw::StorePassword(), kRoot) != 0) return -1;
    const std::wstring name = EntryName(entry.Order);
    if (doc.MoveTo(name) != 0) return -1;
    const TConnection& connection = entry;
    tw::UpdateFields(tw::ConnectionBlockFields(), &connection, doc, name);
    return doc.Save(path, tw::StorePassword());
}

int SwapConnections(const std::wstring& path, int a, int b) {
    if (const int ensured = EnsureLoadable(path); ensured != 0) return ensured;
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    if (doc.Load(path, tw::StorePassword(), kRoot) != 0) return -1;
    const auto positions = tw::NumberedEntries(doc, kEntryPrefix);
    // Both numbers are checked before the equality test, so a == b still gives -1 when that entry
    // is missing.
    if (!positions.contains(a) || !positions.contains(b)) return -1;
    if (a == b) return 0;
    const auto rename = [&doc](const std::wstring& from, const std::wstring& to) {
        doc.MoveToRoot(1);
        if (doc.MoveTo(from) == 0) doc.RenameCurrent(to);
    };
    constexpr wchar_t kSwapTag[] = L"ConnTemp";
    // A temporary name frees b's name first; e.g. a = 1, b = 3: Conn3 becomes ConnTemp, Conn1
    // becomes Conn3, then ConnTemp becomes Conn1.
    rename(EntryName(b), kSwapTag);
    rename(EntryName(a), EntryName(b));
    rename(kSwapTag, EntryName(a));
    return doc.Save(path, tw::StorePassword());
}

int LoadConnectionList(const std::wstring& path) {
    CEncryptedXmlDocument doc;
    {
        const tw::StoreFilesGuard guard;
        if (doc.Load(path, tw::StorePassword(), kRoot) != 0) return -1;
    }
    if (doc.MoveTo(L"Count") != 0) return 0;
    const int total = tw::ReadDecimalInt32(doc.GetChildContent(L"Total"));
    const int last = tw::ReadDecimalInt32(doc.GetChildContent(L"LastOrder"));
    if (total < 1) return 0;
    std::vector<TConnectionEntry> loaded;
    // One record serves every entry: a key that an entry lacks keeps the previous entry's value.
    TConnectionEntry record;
    for (const auto& [number, position] : tw::NumberedEntries(doc, kEntryPrefix)) {
        // Entries come in ascending number; reading stops past LastOrder or once Total are read,
        // e.g. Total 2 with Conn0, Conn1 and Conn4 loads only the first two.
        if (number > last || static_cast<int>(loaded.size()) >= total) break;
        doc.MoveToRoot(1);
        if (doc.MoveToChild(position) != 0) continue;
        ReadConnection(doc, number, record);
        loaded.push_back(record);
        // Each loaded entry takes the next ID from the global counter, which advances once per
        // entry.
        loaded.back().ID = g_NextConnectionId++;
    }
    const std::lock_guard lock(g_ConnectionsLock);
    // Loaded entries are added after any already in the list; nothing there is replaced.
    g_Connections.insert(g_Connections.end(), loaded.begin(), loaded.end());
    return 0;
}

std::optional<TConnectionEntry> GetConnectionAt(std::size_t index) {
    const std::lock_guard lock(g_ConnectionsLock);
    // The bounds check and the copy happen under one lock hold, so the element cannot vanish in
    // between.
    if (index >= g_Connections.size()) return std::nullopt;
    return g_Connections[index];
}
