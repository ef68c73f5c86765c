/*
 * Turns the texts of a dialog's group into one action per child, in the children's order, without
 * touching any window. Plain controls get their text; list-like controls get the text split into
 * pieces.
 */
#include "ui/controls/texts/ApplyUiStrings.h"

#include "core/text/TextHelpers.h"
#include "ui/controls/texts/UiStringTable.h"

namespace {

TUiChildActionKind ListKind(TUiChildClass cls) {
    switch (cls) {
        case TUiChildClass::Grid:
            return TUiChildActionKind::AddGridColumns;
        case TUiChildClass::ComboBox:
            return TUiChildActionKind::AppendItems;
        case TUiChildClass::ListReport:
            return TUiChildActionKind::InsertColumns;
        case TUiChildClass::ListIcon:
            return TUiChildActionKind::InsertItems;
        default:
            return TUiChildActionKind::Keep;
    }
}

}  // namespace

TUiDialogTexts ApplyUiStrings(CUiStringTable& table, int dialogId, const std::vector<TUiChildControl>& children) {
    const TUiStringGroup group = table.GetDialogGroup(dialogId);
    TUiDialogTexts texts;
    texts.Caption = group.GetText(static_cast<std::uint32_t>(dialogId));
    for (const TUiChildControl& child : children) {
        TUiChildAction action;
        action.Id = child.Id;
        const std::wstring text = group.GetText(static_cast<std::uint32_t>(child.Id));
        switch (child.Class) {
            case TUiChildClass::Static:
            case TUiChildClass::Button:
            case TUiChildClass::Edit:
                // An empty or absent text leaves the action as Keep, so the template's text stays.
                if (!text.empty()) {
                    action.Kind = TUiChildActionKind::SetText;
                    action.Text = text;
                }
                break;
            case TUiChildClass::Grid:
            case TUiChildClass::ComboBox:
            case TUiChildClass::ListReport:
            case TUiChildClass::ListIcon:
                // List-like controls take their action even when the text is empty. The kind
                // follows the class through ListKind, whose Keep branch these four classes never
                // reach.
                action.Kind = ListKind(child.Class);
                action.Pieces = tw::SplitString(text, L";");
                break;
            // Other children still get an action, left as Keep, so Actions lines up one to one
            // with children.
            case TUiChildClass::Other:
                break;
        }
        texts.Actions.push_back(std::move(action));
    }
    return texts;
}
