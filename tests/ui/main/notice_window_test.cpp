// The notice window: in the bottom-right corner of the work area at the size the reply asked
// for, the time code recorded when it opens, right clicks swallowed; OK deletes the page and
// Esc keeps it.
#include <gtest/gtest.h>
#include <wx/display.h>

#include <filesystem>
#include <fstream>

#include "GuiTest.h"
#include "ModalScript.h"
#include "core/program/ProgramGlobals.h"
#include "platform/PathText.h"
#include "stores/OptionsFile.h"
#include "stores/StoresFixture.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/controls/widgets/HtmlCtrl.h"
#include "ui/main/notices/NotifyDlg.h"
#include "ui/main/startup/UiResource.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

const std::wstring kCode = L"2026-12-14 10:00:00";

class NoticeWindowTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        std::ofstream(Data("Temp/Notify.html"), std::ios::binary)
            << "<!DOCTYPE html><html><body><h3>Tarnwell 2.0</h3><p>Gr\xc3\xbc\xc3\x9f"
               "e</p></body></html>";
        TNoticeState notice;
        notice.FilePath = DataW("Temp/Notify.html");
        notice.TimeCode = kCode;
        notice.Width = 500;
        notice.Height = 240;
        SetCurrentNotice(notice);
    }

    // Opens the window; `act` runs on it once it is up and ends it with a key.
    int Open(const std::function<void(CNotifyDlg&)>& act) {
        CNotifyDlg dialog(nullptr);
        const ModalScript script({[&](wxDialog&) { act(dialog); }});
        const int result = dialog.ShowModal();
        EXPECT_EQ(script.Ran(), 1u);
        return result;
    }

    static void Key(wxDialog& dialog, int code) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(key);
    }
};

TEST(NoticePlacement, BottomRightOfTheWorkAreaAndNeverLargerThanIt) {
    // A panel on the left and at the top: the work area does not start at the screen's corner.
    const wxRect area(60, 30, 1220, 770);
    EXPECT_EQ(CNotifyDlg::PlaceInWorkArea(area, wxSize(500, 240)), wxRect(780, 560, 500, 240));
    EXPECT_EQ(CNotifyDlg::PlaceInWorkArea(area, wxSize(5000, 240)), wxRect(60, 560, 1220, 240));
    EXPECT_EQ(CNotifyDlg::PlaceInWorkArea(area, wxSize(320, 9000)), wxRect(960, 30, 320, 770));
}

TEST_F(NoticeWindowTest, SitsInTheCornerShowsThePageRecordsTheCodeAndOkDeletesThePage) {
    const int result = Open([&](CNotifyDlg& dialog) {
        const wxRect area = wxDisplay(0u).GetClientArea();
        EXPECT_EQ(dialog.GetRect(), CNotifyDlg::PlaceInWorkArea(area, wxSize(500, 240)));
        EXPECT_EQ(dialog.GetMinSize(), wxSize(320, 240));
        EXPECT_EQ(dialog.GetTitle(), "Tarnwell for MySQL");
        EXPECT_NE(dialog.Page()->ToText().Find(wxString::FromUTF8("Gr\xc3\xbc\xc3\x9f"
                                                                  "e")),
                  wxNOT_FOUND);
        // Recorded as the window opened, in memory and on disk.
        EXPECT_EQ(CopyOptions().NotifyTime, kCode);
        TOptions saved;
        EXPECT_EQ(LoadOptionsInto(DataW("options.dat"), saved), 0);
        EXPECT_EQ(saved.NotifyTime, kCode);
        // A right click reaches no handler past the window's own.
        wxMouseEvent right(wxEVT_RIGHT_DOWN);
        right.SetEventObject(dialog.Page());
        EXPECT_TRUE(dialog.Page()->GetEventHandler()->ProcessEvent(right));
        Key(dialog, WXK_RETURN);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_FALSE(fs::exists(Data("Temp/Notify.html")));
    EXPECT_TRUE(CurrentNotice().FilePath.empty());
}

TEST_F(NoticeWindowTest, EscKeepsThePageAndAPagelessNoticeOpensEmpty) {
    EXPECT_EQ(Open([](CNotifyDlg& dialog) { Key(dialog, WXK_ESCAPE); }), wxID_CANCEL);
    EXPECT_TRUE(fs::exists(Data("Temp/Notify.html")));
    EXPECT_FALSE(CurrentNotice().FilePath.empty());

    TNoticeState notice = CurrentNotice();
    notice.FilePath.clear();
    notice.TimeCode = L"2026-12-15 10:00:00";
    SetCurrentNotice(notice);
    EXPECT_EQ(Open([](CNotifyDlg& dialog) {
                  EXPECT_TRUE(dialog.Page()->ToText().Trim().empty());
                  Key(dialog, WXK_RETURN);
              }),
              wxID_OK);
    EXPECT_EQ(CopyOptions().NotifyTime, L"2026-12-15 10:00:00");
    EXPECT_TRUE(fs::exists(Data("Temp/Notify.html")));  // not this notice's page
}

}  // namespace
}  // namespace tw::test
