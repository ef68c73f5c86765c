// Number edits and picture buttons with simulated typing and mouse.
#include <gtest/gtest.h>

#include <vector>
#include <wx/spinbutt.h>

#include "WidgetTest.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/VexaNumberEdit.h"
#include "ui/controls/widgets/VexaPngButton.h"

namespace {

using tw::test::PumpUntil;
using tw::test::Settle;

TEST(NumberEdit, TypedDigitsPastTheMaximumAreTakenOffTheEnd) {
    tw::test::WidgetFrame frame;
    auto* port = frame.Add(new CVexaPortEdit(frame.Panel(), wxID_ANY));
    auto* logs = frame.Add(new CVexaLimitNumberEdit(frame.Panel(), wxID_ANY, 1, 99999, "99999"));
    auto* upDown = frame.Add(new wxSpinButton(frame.Panel(), wxID_ANY));
    port->SetUpDown(upDown);
    // The owner hears of every change (a page names what its fields hold), and only of values
    // within the maximum.
    std::vector<wxString> changesSeenByTheParent;
    frame.Panel()->Bind(wxEVT_TEXT, [&](wxCommandEvent& event) {
        if (event.GetEventObject() == port) changesSeenByTheParent.push_back(event.GetString());
    });
    ASSERT_TRUE(frame.Show());

    wxUIActionSimulator input;
    tw::test::ClickAt(tw::test::CentreOnScreen(port));
    ASSERT_TRUE(PumpUntil([&] { return port->HasFocus(); }));
    input.Text("6553");
    ASSERT_TRUE(PumpUntil([&] { return port->GetValue() == "6553"; })) << port->GetValue();
    input.Text("6");  // 65536: dropped
    Settle();
    EXPECT_EQ(port->GetValue(), "6553");
    input.Text("x5");  // the letter is refused, the 5 kept: 65535
    ASSERT_TRUE(PumpUntil([&] { return port->GetValue() == "65535"; })) << port->GetValue();
    EXPECT_EQ(upDown->GetValue(), 65535);
    ASSERT_FALSE(changesSeenByTheParent.empty());
    EXPECT_EQ(changesSeenByTheParent.back(), "65535");
    for (const wxString& seen : changesSeenByTheParent) {
        long value = 0;
        EXPECT_TRUE(seen.ToLong(&value) && value <= 65535) << seen;
    }

    // A digit typed in the middle of "99999": the last digit goes, not the typed one.
    tw::test::ClickAt(tw::test::CentreOnScreen(logs));
    ASSERT_TRUE(PumpUntil([&] { return logs->HasFocus(); }));
    logs->SetInsertionPoint(2);
    input.Text("1");
    ASSERT_TRUE(PumpUntil([&] { return logs->GetValue() != "99999"; }));
    EXPECT_EQ(logs->GetValue(), "99199");

    // Seven pasted digits keep five; pasted non-digits stay as they are.
    logs->SetValue("1234567");
    EXPECT_EQ(logs->GetValue(), "12345");
    logs->SetValue("abc");
    EXPECT_EQ(logs->GetValue(), "abc");
}

// Pixels of the strip's own colours: the hot and pushed backgrounds and the arrow.
const wxColour kHot(0xdc, 0xeb, 0xfb);
const wxColour kPushed(0xb9, 0xd4, 0xf1);
const wxColour kArrow(0x2e, 0x8b, 0x57);

// The face the button draws now.
int FacePixels(CVexaPngButton* button, const wxColour& colour) {
    wxBitmap face(button->GetClientSize(), 24);
    {
        wxMemoryDC dc(face);
        button->DrawFace(dc);
    }
    return tw::test::CountPixels(face.ConvertToImage(), colour);
}

// Large text: a field at the least width it asks for shows its largest value whole.
TEST(NumberEdit, AsksForTheWidthOfItsLargestValueInLargeText) {
    const tw::test::DesktopTextScale large(2.0);
    tw::test::WidgetFrame frame;
    auto* edit = frame.Add(new CVexaLimitNumberEdit(frame.Panel(), wxID_ANY, 1, 2147483646, "2147483646"));
    ASSERT_TRUE(frame.Show());
    edit->SetSize(edit->GetBestSize());
    // The toolkit pads a field's text by 8 pixels on each side.
    EXPECT_GE(edit->GetClientSize().x, edit->GetTextExtent(edit->GetValue()).x + 16);
}

TEST(PictureButton, ShowsItsHotPushedAndDisabledImages) {
    tw::test::WidgetFrame frame;
    auto* button = frame.Add(new CVexaPngButton(frame.Panel(), wxID_ANY, "Refresh", kImageRefreshButton));
    auto* disabled = frame.Add(new CVexaPngButton(frame.Panel(), wxID_ANY, "Refresh", kImageRefreshButton));
    auto* plain = frame.Add(new CVexaPngButton(frame.Panel(), wxID_ANY, "Plain text", 4242));
    disabled->Disable();
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    ASSERT_TRUE(frame.Show());

    EXPECT_TRUE(button->HasImage());
    EXPECT_FALSE(plain->HasImage());
    EXPECT_EQ(plain->GetLabel(), "Plain text");

    // Away from it: the normal image.
    wxUIActionSimulator input;
    input.MouseMove(frame.Frame()->GetScreenRect().GetBottomRight() - wxPoint(5, 5));
    Settle();
    EXPECT_EQ(tw::test::CountScreenPixels(button, kHot), 0);
    EXPECT_GT(tw::test::CountScreenPixels(button, kArrow), 10);
    EXPECT_EQ(FacePixels(button, kHot), 0);

    EXPECT_EQ(button->GetStateIndex(), 0);
    input.MouseMove(tw::test::CentreOnScreen(button));
    EXPECT_TRUE(PumpUntil([&] { return button->GetStateIndex() == 1; }));
    EXPECT_GT(FacePixels(button, kHot), 100);
    input.MouseDown();
    EXPECT_TRUE(PumpUntil([&] { return button->GetStateIndex() == 2; }));
    EXPECT_GT(FacePixels(button, kPushed), 100);
    input.MouseUp();
    EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
    // Pushed, then let go outside: no click.
    input.MouseDown();
    ASSERT_TRUE(PumpUntil([&] { return button->GetStateIndex() == 2; }));
    input.MouseMove(frame.Frame()->GetScreenRect().GetBottomRight() - wxPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return button->GetStateIndex() == 0; }));
    input.MouseUp();
    tw::test::Settle();
    EXPECT_EQ(clicks, 1);

    // Disabled: the faded arrow, and no hot image under the mouse.
    input.MouseMove(tw::test::CentreOnScreen(disabled));
    Settle();
    EXPECT_EQ(FacePixels(disabled, kArrow), 0);
    EXPECT_EQ(FacePixels(disabled, kHot), 0);
    EXPECT_EQ(disabled->GetStateIndex(), 3);
    EXPECT_GT(plain->GetBestSize().x, button->GetBestSize().x);

    // A strip that is missing leaves the images as they were cleared: a plain button again.
    EXPECT_FALSE(button->SetImage(24, 4242));
    EXPECT_FALSE(button->HasImage());
    EXPECT_FALSE(button->SetImage(48, kImageRefreshButton));  // four 48-pixel images do not fit
}

}  // namespace
