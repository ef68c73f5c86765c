/*
 * Window-free list functions for the restore pages, covering the working list of backup files and
 * the flat pre-order node list of the database tree. RecoveryTreeNodes emits each database, then
 * each of its non-empty categories, then that category's objects. DatabasesFromRecoveryNodes
 * reverses this, stripping the " (Removed)" mark that ShownName adds. KeepShownStates carries the
 * user's check states across a rebuild by matching nodes on their path of names.
 */
#include "ui/dialogs/restore/RestoreFileLists.h"

#include <map>
#include <utility>

#include "core/records/BackupKinds.h"
#include "ui/controls/trees/TriStateTree.h"

namespace {

// Appended to the shown name of deleted databases and objects, and stripped again when the tree is
// read back.
const std::wstring kRemovedSuffix = L" (Removed)";

// A category's tree label, its image index, and the member of TDatabaseItem that holds its
// objects.
struct CategoryInfo {
    const wchar_t* Text;
    int Image;
    std::vector<TDatabaseObjectItem> TDatabaseItem::*List;
};

// The index in this table is a category or object node's Kind and a read-back object's Type: 0
// tables through 5 events.
const CategoryInfo kCategories[] = {
    {L"Tables", 2, &TDatabaseItem::arrTableList},     {L"Views", 8, &TDatabaseItem::arrViewList},
    {L"Triggers", 5, &TDatabaseItem::arrTriggerList}, {L"Procedures", 1, &TDatabaseItem::arrStoredProcedures},
    {L"Functions", 10, &TDatabaseItem::arrFunctions}, {L"Events", 11, &TDatabaseItem::arrEvents},
};

std::wstring ShownName(const std::wstring& name, int isDelete) { return isDelete ? name + kRemovedSuffix : name; }

}  // namespace

int FindBackupFile(const std::vector<TBackupFileItem>& list, const std::wstring& path) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].FullPath == path) return static_cast<int>(i);
    return -1;
}

int AppendFoundFiles(std::vector<TBackupFileItem>& list, const std::vector<TBackupFileItem>& found) {
    int last = -1;
    for (const TBackupFileItem& item : found) {
        // Items BackupFileKindOf gives no kind for are skipped, and so are paths already listed.
        // This also skips a path repeated within `found`, because its first copy is already in the
        // list.
        if (!BackupFileKindOf(item.Type) || FindBackupFile(list, item.FullPath) >= 0) continue;
        list.push_back(item);
        last = static_cast<int>(list.size()) - 1;
    }
    return last;
}

bool MoveBackupFile(std::vector<TBackupFileItem>& list, int index, int delta) {
    const int other = index + delta;
    // Both positions must be inside the list. For example, index 0 with delta -1 gives other -1
    // and returns false without change.
    if (index < 0 || other < 0 || index >= static_cast<int>(list.size()) || other >= static_cast<int>(list.size()))
        return false;
    std::swap(list[static_cast<std::size_t>(index)], list[static_cast<std::size_t>(other)]);
    return true;
}

int FirstLockedBackupFile(const std::vector<TBackupFileItem>& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (BackupFileKindOf(list[i].Type) == BackupFileKind::LockedZip) return static_cast<int>(i);
    return -1;
}

std::wstring AnalysisFailureText(int code, const std::wstring& failedPath) {
    if (code == -1)
        return L"There is not a database in the selected files.\n\nPlease add the CREATE DATABASE or USE statement to "
               L"the backup files, then try it again.";
    if (code == -2) {
        // Only the text after the last "/" is named. A path without "/" is shown whole.
        const std::size_t slash = failedPath.rfind(L'/');
        const std::wstring name = slash == std::wstring::npos ? failedPath : failedPath.substr(slash + 1);
        return L"Failed to uncompress the ZIP or GZ file \"" + name + L"\"!";
    }
    // Every other code, a cancel included, gives an empty text, and callers then show nothing.
    return std::wstring();
}

int StripRemovedSuffix(std::wstring& text) {
    // The "<=" means a text that is exactly " (Removed)" is left alone and returns 0.
    if (text.size() <= kRemovedSuffix.size()) return 0;
    if (text.compare(text.size() - kRemovedSuffix.size(), kRemovedSuffix.size(), kRemovedSuffix) != 0) return 0;
    text.resize(text.size() - kRemovedSuffix.size());
    return 1;
}

std::vector<TRecoveryNode> RecoveryTreeNodes(const std::vector<TDatabaseItem>& databases) {
    std::vector<TRecoveryNode> nodes;
    if (databases.empty()) {
        // The placeholder is a level-0 node with no check box and kRecoveryPlaceholderImage, which
        // IsPlaceholder and the loop below look for.
        nodes.push_back({0, -1, L"Please click Refresh button to retrieve the database information.",
                         kRecoveryPlaceholderImage, kCheckNone, false});
        return nodes;
    }
    for (const TDatabaseItem& database : databases) {
        nodes.push_back({0, -1, ShownName(database.Name, database.IsDelete), 0, database.SelectState, true});
        // 6 is the number of entries in kCategories.
        for (int kind = 0; kind < 6; ++kind) {
            const auto& objects = database.*kCategories[kind].List;
            if (objects.empty()) continue;
            // A category node starts with its database's state. FillTree sets objects last, so the
            // category's shown state then follows its objects.
            nodes.push_back({1, kind, kCategories[kind].Text, kCategories[kind].Image, database.SelectState, true});
            for (const TDatabaseObjectItem& object : objects)
                nodes.push_back({2, kind, ShownName(object.Name, object.IsDelete), kCategories[kind].Image,
                                 object.SelectState, true});
        }
    }
    return nodes;
}

std::vector<TDatabaseItem> DatabasesFromRecoveryNodes(const std::vector<TRecoveryNode>& nodes) {
    std::vector<TDatabaseItem> databases;
    for (const TRecoveryNode& node : nodes) {
        // The placeholder node is skipped.
        if (node.Image == kRecoveryPlaceholderImage && node.Level == 0) continue;
        std::wstring name = node.Text;
        if (node.Level == 0) {
            TDatabaseItem database;
            database.IsDelete = StripRemovedSuffix(name);
            database.Name = std::move(name);
            database.SelectState = node.State;
            databases.push_back(std::move(database));
        } else if (node.Level == 2 && !databases.empty() && node.Kind >= 0 && node.Kind < 6) {
            TDatabaseObjectItem object;
            object.IsDelete = StripRemovedSuffix(name);
            object.Name = std::move(name);
            object.Type = node.Kind;
            object.SelectState = node.State;
            (databases.back().*kCategories[node.Kind].List).push_back(std::move(object));
        }
    }
    return databases;
}

namespace {

// Names each node by its place: the database, the category under it, the object in that.
std::vector<std::wstring> NodePaths(const std::vector<TRecoveryNode>& nodes) {
    // For example, database "shop" gives "shop", its tables category gives "shop\n0", and object
    // "orders" gives "shop\n0\norders". The database text keeps any " (Removed)" mark, so marked
    // and unmarked names do not match.
    std::vector<std::wstring> paths;
    std::wstring database;
    std::wstring category;
    for (const TRecoveryNode& node : nodes) {
        if (node.Level == 0) {
            database = node.Text;
            paths.push_back(database);
        } else if (node.Level == 1) {
            category = database + L'\n' + std::to_wstring(node.Kind);
            paths.push_back(category);
        } else {
            paths.push_back(category + L'\n' + node.Text);
        }
    }
    return paths;
}

}  // namespace

std::vector<TRecoveryNode> KeepShownStates(std::vector<TRecoveryNode> nodes, const std::vector<TRecoveryNode>& shown) {
    std::map<std::wstring, int> states;
    const std::vector<std::wstring> shownPaths = NodePaths(shown);
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i].HasCheckBox) states.emplace(shownPaths[i], shown[i].State);
    const std::vector<std::wstring> paths = NodePaths(nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].HasCheckBox) continue;
        if (const auto found = states.find(paths[i]); found != states.end()) nodes[i].State = found->second;
    }
    return nodes;
}

bool SomeDatabaseChosen(const std::vector<TDatabaseItem>& databases) {
    for (const TDatabaseItem& database : databases)
        if (database.SelectState != kCheckUnchecked) return true;
    return false;
}
