// The task editor in text twice as large on a screen 1280 pixels wide: its page list leaves the
// pages less room than the wizard's. The list's longer rows break into lines; the pages give up
// the roomy width of their templates (the connection settings within the server page too) and
// break their labels, choices and the words of their buttons into lines, so that each fits
// beside the list; the keys bring each control they reach into view.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/control.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "SheetPages.h"
#include "WindowDriving.h"
#include "ui/dialogs/editor/EditSheetPresenter.h"

namespace editor_large_text_window_test {

using namespace tw::test;

class EditorInLargeText : public SheetsOnTheScreen {
protected:
    void SetUp() override {
        SheetsOnTheScreen::SetUp();
        ASSERT_EQ(wxDisplay(0u).GetGeometry().GetWidth(), 1280) << "the test display is not the small screen";
    }

    // The editor of `type` on its row `row`, as a click on the row opens it.
    CEditSheet* ShowEditorOn(TaskType type, int row) {
        CEditSheet* editor = ShowEditor(type);
        editor->Presenter()->RowSelected(row);
        Settle();
        return editor;
    }

    const DesktopTextScale large_{2.0};
};

std::string Rect(const wxRect& rect) {
    return std::to_string(rect.GetLeft()) + "," + std::to_string(rect.GetTop()) + " " + SizeText(rect.GetSize());
}

// Where `control` stands in the visible part of `area`: whole when it fits, else from its start.
bool ShownIn(const wxScrolledWindow& area, const wxWindow& control) {
    const wxRect shown(wxPoint(0, 0), area.GetClientSize());
    const wxRect where(area.ScreenToClient(control.GetScreenPosition()), control.GetSize());
    const auto fits = [](int first, int last, int view) {
        return first >= 0 && (last < view || last - first + 1 > view);
    };
    return fits(where.GetLeft(), where.GetRight(), shown.GetWidth()) &&
           fits(where.GetTop(), where.GetBottom(), shown.GetHeight());
}

TEST_F(EditorInLargeText, ThePagesBreakTheirTextsAndFitBesideTheList) {
    // The server pages hold the connection settings of a template of their own; the backup-files
    // page has choices that ran across it in one line; the databases, items and SQL pages rows of
    // four and five buttons; a copy between databases has the longest rows in its list.
    for (const TaskType type : kTaskTypes) {
        CEditSheet* editor = ShowEditor(type);
        ExpectPagesFit(*editor, PageFit::Width, TypeName(type));
        editor->Destroy();
        Settle();
    }
}

// The texts of the sheet's labels, choices and buttons, in the order of its windows.
void CollectTexts(wxWindow& window, std::vector<wxString>& texts) {
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (dynamic_cast<wxControl*>(child) && !dynamic_cast<wxTextCtrl*>(child) && !dynamic_cast<wxComboBox*>(child))
            texts.push_back(child->GetLabel());
        CollectTexts(*child, texts);
    }
}

TEST_F(EditorInLargeText, TextsBreakBetweenWordsOnly) {
    // In text three times as large, where even single words of buttons stand on lines of their
    // own; the same sheet in text of the usual size, where nothing breaks, gives the words.
    for (const TaskType type : kTaskTypes) {
        SCOPED_TRACE(TypeName(type));
        std::vector<wxString> whole;
        std::vector<wxString> broken;
        {
            const DesktopTextScale usual(1.0);
            CEditSheet* editor = ShowEditor(type);
            CollectTexts(*editor, whole);
            editor->Destroy();
            Settle();
        }
        const DesktopTextScale larger(3.0);
        CEditSheet* editor = ShowEditor(type);
        CollectTexts(*editor, broken);
        editor->Destroy();
        Settle();
        ASSERT_EQ(broken.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (whole[i].Contains('\n') || !broken[i].Contains('\n')) continue;
            wxString joined = broken[i];
            joined.Replace("\n", " ");
            EXPECT_EQ(joined, whole[i]) << "broken as '" << broken[i] << "'";
        }
    }
}

TEST_F(EditorInLargeText, TabBringsEveryControlOfEveryPageIntoView) {
    // Every page of a backup to SQL files, and the server, items and SQL pages of a copy between
    // databases (its items page is wider than the room beside the list).
    const std::vector<std::pair<TaskType, std::vector<int>>> sheets{
        {TaskType::BackupToFiles, {0, 1, 2, 3, 4, 5, 6}},
        {TaskType::BackupToDatabase, {1, 2, 4}},
    };
    for (const auto& [type, rows] : sheets) {
        for (const int row : rows) {
            SCOPED_TRACE(TypeName(type) + ", row " + std::to_string(row));
            CEditSheet* editor = ShowEditorOn(type, row);
            ActivateLikeTheDesktop(*editor);
            EXPECT_TRUE(PumpUntil([editor] { return HasKeyboardFocus(*editor); }));
            wxScrolledWindow* area = PageArea(*editor);
            ASSERT_NE(area, nullptr);
            // From the page list into the page, one Tab at a time, until the keys leave the page.
            auto* list = FindBelow<wxListBox>(*editor);
            ASSERT_NE(list, nullptr);
            list->SetFocus();
            ASSERT_TRUE(PumpUntil([list] { return wxWindow::FindFocus() == list; }));
            PressKeys({"Tab"});
            ASSERT_TRUE(PumpUntil([area] { return wxWindow::FindFocus() && area->IsDescendant(wxWindow::FindFocus()); }));
            std::vector<const wxWindow*> reached;
            for (wxWindow* focus = wxWindow::FindFocus(); focus && area->IsDescendant(focus) && reached.size() < 80;) {
                EXPECT_TRUE(PumpUntil([area, focus] { return ShownIn(*area, *focus); }))
                    << "control " << focus->GetId() << " '" << focus->GetLabel() << "' at "
                    << Rect(wxRect(area->ScreenToClient(focus->GetScreenPosition()), focus->GetSize()))
                    << " outside the view " << SizeText(area->GetClientSize());
                reached.push_back(focus);
                PressKeys({"Tab"});
                EXPECT_TRUE(PumpUntil([focus] { return wxWindow::FindFocus() != focus; }));
                focus = wxWindow::FindFocus();
            }
            editor->Destroy();
            Settle();
        }
    }
}

}  // namespace editor_large_text_window_test
