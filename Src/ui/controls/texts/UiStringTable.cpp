#include "ui/controls/texts/UiStringTable.h"

#include <utility>

#include "platform/PathText.h"
#include "ui/controls/texts/UiXmlParser.h"

CUiStringTable g_UiStringTable;
std::wstring g_UiStringFilePath;

namespace {

// The id in a tag of the form: any four characters, then the number. Tags of four characters
// or fewer, or without digits there, give 0.
std::uint32_t IdOfTag(const std::wstring& tag, unsigned base) {
    std::uint32_t id = 0;
    for (std::size_t i = 4; i < tag.size(); ++i) {
        const wchar_t c = tag[i];
        std::uint32_t digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<std::uint32_t>(c - L'0');
        else if (base == 16 && c >= L'a' && c <= L'f')
            digit = static_cast<std::uint32_t>(c - L'a' + 10);
        else if (base == 16 && c >= L'A' && c <= L'F')
            digit = static_cast<std::uint32_t>(c - L'A' + 10);
        else
            break;
        id = id * base + digit;
    }
    return id;
}

// Enters the current element, calls `each` for every child element, leaves it again.
template <typename Each>
void ForEachChild(CUiXmlParser& document, Each each) {
    document.EnterElement();
    while (document.FindChild()) each();
    document.LeaveElement();
}

// Adds the groups of a well-formed document; the first occurrence of a name or id holds.
void FillFrom(CUiXmlParser& document, std::map<std::wstring, TUiGroupTexts>& groups) {
    if (!document.FindChild(L"UiString")) return;
    ForEachChild(document, [&] {
        TUiGroupTexts group;
        ForEachChild(document, [&] {
            TUiLanguageTexts item;
            ForEachChild(document,
                         [&] { item.emplace(IdOfTag(document.GetElementName(), 16), document.GetElementText()); });
            group.emplace(IdOfTag(document.GetElementName(), 10), std::move(item));
        });
        groups.emplace(document.GetElementName(), std::move(group));
    });
}

}  // namespace

std::wstring TUiStringGroup::GetText(std::uint32_t id) const {
    if (!texts_) return {};
    const auto item = texts_->find(id);
    if (item == texts_->end()) return {};
    const auto text = item->second.find(kUiLanguage);
    return text == item->second.end() ? std::wstring() : text->second;
}

void CUiStringTable::Load() {
    if (g_UiStringFilePath.empty()) return;
    CUiXmlParser document;
    std::wstring text;
    if (!document.LoadFile(tw::WideToPath(g_UiStringFilePath), text)) return;
    if (!document.SetText(std::move(text))) return;
    FillFrom(document, groups_);
}

void CUiStringTable::LoadText(std::wstring text) {
    CUiXmlParser document;
    if (!document.SetText(std::move(text))) return;
    FillFrom(document, groups_);
}

TUiStringGroup CUiStringTable::GetGroup(const std::wstring& name) {
    if (groups_.empty()) Load();
    const auto group = groups_.find(name);
    return group == groups_.end() ? TUiStringGroup() : TUiStringGroup(&group->second);
}

TUiStringGroup CUiStringTable::GetDialogGroup(int dialogId) { return GetGroup(L"MID_" + std::to_wstring(dialogId)); }

void CUiStringTable::Clear() { groups_.clear(); }
