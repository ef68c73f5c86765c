// The UI-text table: most visible texts of the program, looked up by group name and text id.
// Filled once at start-up from the UI-text document and read-only afterwards; only the
// user-interface thread touches it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

using TUiLanguageTexts = std::map<std::uint32_t, std::wstring>;
using TUiGroupTexts = std::map<std::uint32_t, TUiLanguageTexts>;

// The language every lookup asks for (English, United States).
inline constexpr std::uint32_t kUiLanguage = 0x409;

// One group of the table, or the end handle when the group is absent. Refers to the table,
// which does not change after loading.
class TUiStringGroup {
public:
    TUiStringGroup() = default;
    explicit TUiStringGroup(const TUiGroupTexts* texts) : texts_(texts) {}

    bool IsEnd() const { return texts_ == nullptr; }
    // The text of the id in kUiLanguage; empty when the group, the id or the language is absent.
    std::wstring GetText(std::uint32_t id) const;

private:
    const TUiGroupTexts* texts_ = nullptr;
};

class CUiStringTable {
public:
    // Fills the table from the file named by g_UiStringFilePath. Reports nothing: an unreadable
    // or ill-formed document leaves the table as it was.
    void Load();
    // The same from a document already in memory.
    void LoadText(std::wstring text);

    // Loads first when the table is empty, so a failed load is tried again at every lookup.
    TUiStringGroup GetGroup(const std::wstring& name);
    // The group "MID_" + the dialog template id.
    TUiStringGroup GetDialogGroup(int dialogId);

    bool IsEmpty() const { return groups_.empty(); }
    void Clear();

private:
    std::map<std::wstring, TUiGroupTexts> groups_;
};

extern CUiStringTable g_UiStringTable;
// A document file for CUiStringTable::Load; the program loads from memory and leaves it empty.
extern std::wstring g_UiStringFilePath;
