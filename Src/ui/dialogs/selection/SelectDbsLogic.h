// The select-databases page without its window: the working list, the names typed in, the
// tree fill, the expansion of a database, the Select All button and the save into the task.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/SelectionRecords.h"
#include "ui/dialogs/selection/DatabaseTreeModel.h"

enum class TSelectionSave {
    Saved,        // the selection is in the task
    KeptEmpty,    // only the placeholder shows and the editor is not validating: the list stays empty
    NoSelection,  // "Please select at least one item."
};

inline constexpr const wchar_t* kNoSelectionText = L"Please select at least one item.";

class CSelectDbsLogic {
public:
    explicit CSelectDbsLogic(bool isBackup) : isBackup_(isBackup) {}

    std::vector<TDatabaseItem> Working;
    std::vector<std::wstring> TypedNames;
    int ListEmpty = 1;
    int SelectAllNext = 1;
    int TreeReady = 0;
    int BackupNewDatabases = 1;
    int DefaultBackupStruct = 1;
    int DefaultBackupRecords = 1;
    // How the server last asked compares database names ("Shop" and "shop" kept apart until
    // it was asked).
    tw::NameCase Names = tw::NameCase::Unknown;

    bool IsBackup() const { return isBackup_; }
    const wchar_t* SelectAllLabel() const { return SelectAllNext == 1 ? L"Select All" : L"Deselect All"; }

    // The task's list and defaults into the page, and the tree filled.
    void Enter(const TBackupOptions& task, IDatabaseTree& tree);
    void Fill(IDatabaseTree& tree);
    // After a click on a box.
    void OnCheckClick(const IDatabaseTree& tree);
    void OnSelectAll(IDatabaseTree& tree);

    // Whether expanding the item needs the database's objects from the server.
    bool NeedsObjects(const IDatabaseTree& tree, ITriStateTree::Item item) const;
    // The objects loaded for an expanded database, added under its item.
    void AddObjects(IDatabaseTree& tree, ITriStateTree::Item item, TDatabaseItem loaded);

    // A successful refresh: the listed databases (the typed ones still there appended).
    void ApplyRefresh(IDatabaseTree& tree, std::vector<TDatabaseItem> databases, std::vector<std::wstring> keptNames);
    // A failed one: only the placeholder.
    void RefreshFailed(IDatabaseTree& tree);

    // The index of the listed database of that name, by the server's rule for names.
    std::optional<std::size_t> FindListed(const std::wstring& name) const;
    // The top-level item of that name, by the same rule.
    ITriStateTree::Item FindTopItem(const IDatabaseTree& tree, const std::wstring& name) const;
    // A typed-in database loaded from the server: listed, shown and remembered. Returns its item.
    ITriStateTree::Item AddEntered(IDatabaseTree& tree, TDatabaseItem loaded);

    TSelectionSave Save(const IDatabaseTree& tree, TBackupOptions& task, bool editMode, bool validating) const;

private:
    void ResetDefaults();
    void UpdateLabelFromDatabases(const IDatabaseTree& tree);

    bool isBackup_;
};

// Saving a tree of the select-items page (no node for later databases).
TSelectionSave SaveItemsTree(const IDatabaseTree& tree, TBackupOptions& task, bool editMode, bool validating);
// Filling it: the placeholder, nothing, or the first database expanded. Returns the database item.
ITriStateTree::Item FillItemsTree(IDatabaseTree& tree, const std::vector<TDatabaseItem>& working, bool listEmpty,
                                  bool isBackup);

inline constexpr const wchar_t* kDbsPlaceholderText =
    L"Please click \"Refresh\" or \"Enter a database\" button to retrieve the database information.";
inline constexpr const wchar_t* kItemsPlaceholderText =
    L"Please click Refresh button to retrieve the database information.";
