// The combo box filled as it opens, the link text sized to its text, and the HTML pane's links
// to the dialog.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/html/htmlcell.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <memory>

#include "WidgetTest.h"
#include "WindowDriving.h"
#include "ui/controls/widgets/ControlEvents.h"
#include "ui/controls/widgets/DesktopOpener.h"
#include "ui/controls/widgets/HtmlCtrl.h"
#include "ui/controls/widgets/MyComboBox.h"
#include "ui/controls/widgets/MyLinkStatic.h"

namespace {

using tw::test::PumpUntil;
using tw::test::Settle;

// The drop-down handler refills the list each time it runs. This test checks that it runs once per
// opening, before the popup shows, and that what it appends is what the opened list holds.
TEST(ComboBox, ItemsAddedWhenItDropsDownAreInTheListThatOpens) {
    tw::test::WidgetFrame frame;
    auto* combo = frame.Add(new CMyComboBox(frame.Panel(), wxID_ANY));
    int asked = 0;
    // This starts true, so a handler that never runs, or runs only after the popup is up, leaves
    // the later check that it was false failing.
    bool shownWhenAsked = true;
    frame.Panel()->Bind(WM_COMBO_DROPDOWN, [&](CControlNotifyEvent&) {
        ++asked;
        shownWhenAsked = combo->IsPopupShown();
        // Clearing first keeps the list at two rows however often the handler runs.
        combo->Clear();
        combo->Append("shop");
        combo->Append("archive");
    });
    ASSERT_TRUE(frame.Show());
    // Nothing fills the box before its first drop-down, so it starts empty.
    EXPECT_EQ(combo->GetCount(), 0u);

    // The drop-down button is at the right end.
    const wxRect box = combo->GetScreenRect();
    // The list opens on the press and takes the release itself: the list's opening is what the
    // click is waited for by.
    const wxPoint arrow(box.GetRight() - 6, box.y + box.height / 2);
    // The click is sent only once the pointer is seen at the arrow, so it cannot land where the
    // pointer was before the move.
    wxUIActionSimulator input;
    input.MouseMove(arrow);
    PumpUntil([arrow] { return wxGetMousePosition() == arrow; });
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return combo->IsPopupShown(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(shownWhenAsked);
    // GetList is the list inside the popup; two rows there show the handler's Clear and Appends
    // reached the list that opened, not just the field.
    EXPECT_EQ(combo->GetList().GetCount(), 2u);
    EXPECT_TRUE(combo->GetList().IsShownOnScreen());
    EXPECT_EQ(combo->GetList().GetString(1), "archive");
    combo->HidePopup();
    ASSERT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }));

    // Selecting row 1 copies its string into the field. An index past the two rows, such as 7,
    // yields no selection rather than an error.
    combo->SetSelection(1);
    EXPECT_EQ(combo->GetValue(), "archive");
    EXPECT_EQ(combo->GetSelection(), 1);
    combo->SetSelection(7);
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
}

// Escape on the open list, or a click beside it, closes it and leaves the field as it was,
// whatever row the list highlighted meanwhile; Return takes the highlighted row. Both for a list
// the user may type into and for one that offers its items only.
TEST(ComboBox, EscapeOnTheOpenListLeavesTheFieldAsItWas) {
    // Style 0 gives a field the user may type into. wxCB_READONLY gives one that only offers its
    // items, so that case starts from an empty value instead of typed text.
    for (const long style : {0L, static_cast<long>(wxCB_READONLY)}) {
        SCOPED_TRACE(style == 0 ? "typed into" : "items only");
        tw::test::WidgetFrame frame;
        auto* combo = frame.Add(new CMyComboBox(frame.Panel(), wxID_ANY, style));
        frame.Panel()->Bind(WM_COMBO_DROPDOWN, [combo](CControlNotifyEvent&) {
            combo->Clear();
            combo->Append("shop");
            combo->Append("archive");
        });
        ASSERT_TRUE(frame.Show());
        const wxString before = style == 0 ? "typed" : "";
        combo->SetValue(before);
        const wxRect box = combo->GetScreenRect();
        const wxPoint arrow(box.GetRight() - 6, box.y + box.height / 2);
        // Opening waits for both the popup flag and the list being on screen, so the keys pressed
        // next reach a visible list.
        const auto open = [&] {
            wxUIActionSimulator input;
            input.MouseMove(arrow);
            PumpUntil([arrow] { return wxGetMousePosition() == arrow; });
            input.MouseClick();
            return PumpUntil([&] { return combo->IsPopupShown() && combo->GetList().IsShownOnScreen(); });
        };

        ASSERT_TRUE(open());
        // Down moves the highlight to a row, and Escape must discard it: the field keeps its
        // earlier value and no row is selected.
        tw::test::PressKeys({"Down", "Escape"});
        ASSERT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }));
        EXPECT_EQ(combo->GetValue(), before);
        EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);

        ASSERT_TRUE(open());
        // Return takes whichever row Down highlighted, so the field must equal the string of the
        // selected row.
        tw::test::PressKeys({"Down", "Return"});
        ASSERT_TRUE(PumpUntil([&] { return !combo->IsPopupShown(); }));
        ASSERT_NE(combo->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(combo->GetValue(), combo->GetString(static_cast<unsigned>(combo->GetSelection())));
    }
}

// The right-aligned link must keep the right edge SetSize gave it: x 100 plus width 300 puts
// GetRight at 399, so any growth or shrinking moves only the left edge.
TEST(LinkText, TakesTheSizeOfItsLinesAndKeepsItsAlignedEdge) {
    tw::test::WidgetFrame frame;
    auto* link = new CMyLinkStatic(frame.Panel(), wxID_ANY, "short", "https://example.invalid",
                                   wxHL_CONTEXTMENU | wxBORDER_NONE | wxHL_ALIGN_RIGHT);
    link->SetSize(100, 40, 300, 20);
    const int right = link->GetRect().GetRight();
    ASSERT_TRUE(frame.Show());

    link->SetTextAutoSize("first line\na much longer second line");
    // The width is compared with the longer line alone, because the control must take the width of
    // its widest line.
    const wxSize longer = link->GetTextExtent("a much longer second line");
    EXPECT_EQ(link->GetSize().x, longer.x);
    EXPECT_GE(link->GetSize().y, 2 * link->GetCharHeight());
    EXPECT_EQ(link->GetRect().GetRight(), right);

    // One short line shrinks the control back below two character heights, with the right edge
    // still at 399.
    link->SetTextAutoSize("x");
    EXPECT_EQ(link->GetSize().x, link->GetTextExtent("x").x);
    EXPECT_LT(link->GetSize().y, 2 * link->GetCharHeight());
    EXPECT_EQ(link->GetRect().GetRight(), right);
}

// The id only has to match between the placeholder label and the lookup in CreateFromPlaceholder.
constexpr wxWindowID kPlaceholder = 3901;

// A dialog with a placeholder label in its sizer, replaced by the HTML pane.
struct HtmlDialog {
    wxDialog* dialog = new wxDialog(nullptr, wxID_ANY, "html test", wxPoint(620, 380), wxSize(420, 300));
    CHtmlCtrl* html = nullptr;

    explicit HtmlDialog(const wxString& page) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // The label takes proportion 1 with wxEXPAND. The pane is expected to take its place in
        // this same sizer.
        sizer->Add(new wxStaticText(dialog, kPlaceholder, "placeholder"), 1, wxEXPAND | wxALL, 6);
        dialog->SetSizer(sizer);
        html = CHtmlCtrl::CreateFromPlaceholder(dialog, kPlaceholder);
        // A null pane means no placeholder was found. The tests assert it is non-null before using
        // it.
        if (html) html->SetPage(page);
        dialog->Layout();
    }
    ~HtmlDialog() { dialog->Destroy(); }

    // Runs the dialog modally, clicks the first word of the page, and returns how it ended:
    // wxID_NONE when the click left it open.
    int ClickFirstLink() {
        int result = wxID_NONE;
        // Shared: the call after the click may outlive this function.
        auto clicked = std::make_shared<bool>(false);
        // Skip lets the pane handle the release itself, following the link. The flag is set
        // through CallAfter, so it is seen only after that handling is done.
        html->Bind(wxEVT_LEFT_UP, [this, clicked](wxMouseEvent& event) {
            event.Skip();
            html->CallAfter([clicked] { *clicked = true; });
        });
        // ShowModal blocks until EndModal, so the scripted click is queued to run inside the modal
        // loop.
        dialog->CallAfter([&] {
            PumpUntil([&] { return dialog->IsShownOnScreen(); });
            Settle();
            // The first terminal cell is the first word of the link text. Its page position is
            // made scrolled-window relative, centred on the word, then turned into screen
            // coordinates.
            const wxHtmlCell* word = html->GetInternalRepresentation()->GetFirstTerminal();
            ASSERT_NE(word, nullptr);
            const wxPoint at =
                html->CalcScrolledPosition(word->GetAbsPos()) + wxPoint(word->GetWidth() / 2, word->GetHeight() / 2);
            tw::test::ClickAt(html->ClientToScreen(at));
            // The wait ends either when the click's handling has finished or when a link has
            // already ended the modal loop.
            PumpUntil([&] { return *clicked || !dialog->IsModal(); });
            Settle();
            // A link that left the dialog open is closed with wxID_NONE, so ShowModal returns and
            // the case reads as "stayed open".
            if (dialog->IsModal()) dialog->EndModal(wxID_NONE);
        });
        result = dialog->ShowModal();
        return result;
    }
};

TEST(HtmlPane, AppLinksEndTheDialogAsItsButtons) {
    struct Case {
        const char* Href;
        int Ends;
    };
    // Both a lowercase and a capitalised app: name map to their button ids. An unknown app: name
    // and a file link leave the dialog open.
    for (const Case& c : {Case{"app:ok", wxID_OK}, Case{"app:Cancel", wxID_CANCEL}, Case{"app:foo", wxID_NONE},
                          Case{"file:///tmp/nothing.html", wxID_NONE}}) {
        SCOPED_TRACE(c.Href);
        HtmlDialog page(wxString::Format("<html><body><a href=\"%s\">Follow this link</a></body></html>", c.Href));
        ASSERT_NE(page.html, nullptr);
        EXPECT_EQ(page.dialog->FindWindow(kPlaceholder), nullptr);
        EXPECT_EQ(page.html->GetContainingSizer(), page.dialog->GetSizer());
        EXPECT_EQ(page.ClickFirstLink(), c.Ends);
        // An empty opened page shows that no link, app: or otherwise, loaded anything into the
        // pane.
        EXPECT_EQ(page.html->GetOpenedPage(), "");  // nothing navigated
    }
}

// The subclass republishes the constructors and the protected OnOpeningURL, so the test can call
// the URL filter directly.
class ExposedHtml : public CHtmlCtrl {
public:
    using CHtmlCtrl::CHtmlCtrl;
    using CHtmlCtrl::OnOpeningURL;
};

TEST(HtmlPane, LoadsNothingFromTheNetworkAndNeedsItsPlaceholder) {
    wxDialog dialog(nullptr, wxID_ANY, "no placeholder");
    // Without the placeholder, no pane is made, and no stray child window is left in the dialog.
    EXPECT_EQ(CHtmlCtrl::CreateFromPlaceholder(&dialog, kPlaceholder), nullptr);
    EXPECT_EQ(dialog.GetChildren().size(), 0u);

    auto* html = new ExposedHtml(&dialog, wxID_ANY);
    wxString redirect;
    // Remote schemes are blocked, including an uppercase HTTPS. memory:, file: and a bare relative
    // name are opened.
    EXPECT_EQ(html->OnOpeningURL(wxHTML_URL_IMAGE, "http://example.invalid/a.png", &redirect), wxHTML_BLOCK);
    EXPECT_EQ(html->OnOpeningURL(wxHTML_URL_PAGE, "HTTPS://example.invalid/", &redirect), wxHTML_BLOCK);
    EXPECT_EQ(html->OnOpeningURL(wxHTML_URL_IMAGE, "ftp://example.invalid/a.png", &redirect), wxHTML_BLOCK);
    EXPECT_EQ(html->OnOpeningURL(wxHTML_URL_IMAGE, "memory:notice.png", &redirect), wxHTML_OPEN);
    EXPECT_EQ(html->OnOpeningURL(wxHTML_URL_IMAGE, "file:///tmp/notice.png", &redirect), wxHTML_OPEN);
    EXPECT_EQ(html->OnOpeningURL(wxHTML_URL_IMAGE, "notice.png", &redirect), wxHTML_OPEN);
    // OpenInBrowser returns false for both a script scheme and a local file path.
    EXPECT_FALSE(OpenInBrowser("javascript:alert(1)"));
    EXPECT_FALSE(OpenInBrowser("file:///etc/passwd"));
}

}  // namespace
