// The task editor on the virtual display: each task of a small task-list file opened and
// closed with OK without a change, the task name's checks when the user leaves the page and
// on OK, the recovery row and the change notice of a restore from files, and the editor
// opened through its entry function as the task list opens it.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "GuiTest.h"
#include "PageControlIds.h"
#include "WindowDriving.h"
#include "WizardDriving.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskListFile.h"
#include "core/store/TaskStore.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "res/templates/WizardTemplates.h"
#include "stores/StorePaths.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/controls/widgets/ImageResources.h"
#include "ui/controls/widgets/MyLinkStatic.h"
#include "ui/controls/widgets/TextScale.h"
#include "ui/dialogs/editor/EditSheet.h"
#include "ui/dialogs/editor/EditTask.h"
#include "ui/dialogs/pages/SheetMessages.h"
#include "ui/dialogs/pages/TaskNameCheck.h"
#include "ui/dialogs/wizard/CreateTaskDlg.h"
#include "ui/dialogs/wizard/SheetHeader.h"

namespace edit_sheet_window_test {

using namespace tw::test;

// A click on a row of the page list.
void ChooseRow(CEditSheet& sheet, int row) {
    wxListBox* list = sheet.PageList();
    list->SetSelection(row);
    wxCommandEvent chosen(wxEVT_LISTBOX, list->GetId());
    chosen.SetEventObject(list);
    chosen.SetInt(row);
    list->GetEventHandler()->ProcessEvent(chosen);
}

void TypeName(CEditSheet& sheet, const wchar_t* name) {
    auto* edit = dynamic_cast<wxTextCtrl*>(sheet.Page(0)->FormView().Window(IDC_TASK_NAME));
    ASSERT_NE(edit, nullptr);
    edit->SetValue(name);
}

std::vector<std::wstring> ListRows(const CEditSheet& sheet) {
    std::vector<std::wstring> rows;
    for (unsigned i = 0; i < sheet.PageList()->GetCount(); ++i)
        rows.push_back(sheet.PageList()->GetString(i).ToStdWstring());
    return rows;
}

class EditSheetWindow : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tarnwell for MySQL");
        frame_->Show();
        LoadFixture();
    }
    void TearDown() override {
        frame_->Destroy();
        StoresTest::TearDown();
    }

    // The fixture's tasks as the program reads them: from its task-list file, into the table.
    void LoadFixture() {
        CEncryptedXmlDocument doc;
        const std::wstring source =
            tw::PathToWide(std::filesystem::path(TW_SOURCE_DIR) / "tests/fixtures/tasks/seven-types.xml");
        ASSERT_EQ(doc.Load(source, L"", L"TaskLists"), 0);
        ASSERT_EQ(doc.Save(tw::TaskListFilePath(), tw::StorePassword()), 0);
        ASSERT_EQ(LoadTaskList(tasks_, tw::TaskListFilePath()), 0);
        ASSERT_EQ(tasks_.size(), 7u);
        // The backup page accepts only a folder it can make: one in this test's data folder.
        for (TTask& task : tasks_) {
            if (task.Type == 0) task.BackupFilesOptions.DataToNewPath = g_DataFolder + L"Backups";
            // The select-items page of a copy or restore keeps no "new databases" choices: a task
            // the program made holds them off.
            if (task.Type == 2 || task.Type == 4 || task.Type == 5) {
                TBackupOptions& options = task.BackupOptions;
                options.BackupNewDatabases = options.DefaultBackupStruct = options.DefaultBackupRecords = 0;
                for (TDatabaseItem& database : options.arrDatabase) database.BackupNewContents = 0;
            }
        }
        const auto table = tw::LockTaskTable();
        for (const TTask& task : tasks_) {
            CTaskListItem item;
            item.Task = task;
            ASSERT_NE(AddTaskListItem(item), nullptr);
        }
    }

    const TTask& TaskOfType(int type) const {
        for (const TTask& task : tasks_) {
            if (task.Type == type) return task;
        }
        throw std::logic_error("no task of that type in the fixture");
    }

    CEditSheet* OpenSheet(const TTask& task) {
        auto* sheet = new CEditSheet(kTaskTypes[task.Type], frame_);
        sheet->Task = task;
        sheet->Show();
        return sheet;
    }

    wxFrame* frame_ = nullptr;
    std::vector<TTask> tasks_;
};

TEST_F(EditSheetWindow, OkWithoutAChangeKeepsEveryTaskOfTheFileFieldByField) {
    // The fixture's backup files do not exist here: the restore takes all they hold, so no
    // database list has to be read from them.
    for (TTask& task : tasks_) {
        if (task.Type != 3) continue;
        task.NotUseAllSoureFile = 0;
        ASSERT_EQ(UpdateTask(tw::TaskListFilePath(), task), 0);
    }
    for (const TTask& task : tasks_) {
        SCOPED_TRACE(task.Name);
        CEditSheet* sheet = OpenSheet(task);
        EXPECT_EQ(sheet->GetTitle(), wxString(L"Edit Task - " + TaskTypeCaption(kTaskTypes[task.Type])));
        ASSERT_NE(sheet->Presenter(), nullptr);
        EXPECT_EQ(ListRows(*sheet), sheet->Presenter()->Rows());
        EXPECT_EQ(sheet->PageList()->GetSelection(), 0);
        EXPECT_EQ(sheet->HeaderTitle(), L"Task Name");
        const std::size_t before = AnsweredMessages().size();
        Press(*sheet, wxID_OK);
        EXPECT_EQ(AnsweredMessages().size(), before)
            << (AnsweredMessages().empty() ? wxString() : AnsweredMessages().back().Text);
        EXPECT_EQ(sheet->GetReturnCode(), wxID_OK);
        // The whole element's text names the field that changed.
        EXPECT_EQ(tw::TaskPayloadXml(sheet->Task), tw::TaskPayloadXml(task));
        EXPECT_EQ(sheet->Task, task);
        EXPECT_EQ(UpdateTask(tw::TaskListFilePath(), sheet->Task), 0);
        EXPECT_FALSE(sheet->Presenter()->NoticePending() || sheet->Presenter()->NoticeShown());
        sheet->Destroy();
    }
    std::vector<TTask> saved;
    ASSERT_EQ(LoadTaskList(saved, tw::TaskListFilePath()), 0);
    EXPECT_EQ(saved, tasks_);
}

// The header's rule is the last row of its picture, which is stretched to the whole band; and
// the band is as tall as its texts, so the rule passes under them at any text size.
TEST_F(EditSheetWindow, TheHeadersRuleRunsUnderItsTextsAtAnyTextSize) {
    const wxImage band = LoadImageBitmap(kImageHeaderBand).ConvertToImage();
    ASSERT_TRUE(band.IsOk());
    const int last = band.GetHeight() - 1;
    EXPECT_LT(band.GetRed(1, last), 200);           // the rule's blue
    EXPECT_GT(band.GetRed(1, last * 9 / 10), 200);  // the light wash above it

    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        CEditSheet* sheet = new CEditSheet(TaskType::BackupToFiles, frame_);
        sheet->Task = TaskOfType(0);
        sheet->SetFont(sheet->GetFont().Scaled(scale));
        sheet->Show();
        wxWindow* header = sheet->FindWindow(IDC_WIZARD_HEADER);
        ASSERT_NE(header, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return header->IsShownOnScreen(); }));
        // The title in bold a point larger, and the description under it.
        wxFont title = sheet->GetFont();
        title.SetWeight(wxFONTWEIGHT_BOLD);
        title.SetPointSize(title.GetPointSize() + 1);
        int titleHeight = 0;
        int lineHeight = 0;
        header->GetTextExtent(wxString(sheet->HeaderTitle()), nullptr, &titleHeight, nullptr, nullptr, &title);
        const wxFont text = sheet->GetFont();
        header->GetTextExtent("Give the task a name", nullptr, &lineHeight, nullptr, nullptr, &text);
        EXPECT_TRUE(PumpUntil([&] { return header->GetSize().GetHeight() > titleHeight + lineHeight + 8; }))
            << header->GetSize().GetHeight() << " for " << titleHeight << " + " << lineHeight;
        sheet->Destroy();
    }
}

// Where the header band's texts stand on the screen: the columns and rows of its pixels in the
// texts' own colour.
struct TTextPixels {
    int Right = -1;
    int Bottom = -1;
};

wxImage BandPicture(const wxWindow& band) {
    const wxRect area = band.GetScreenRect();
    wxBitmap picture(area.GetSize(), 24);
    {
        wxMemoryDC target(picture);
        wxScreenDC screen;
        target.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    return picture.ConvertToImage();
}

TTextPixels HeaderTextPixels(const wxWindow& band) {
    const wxImage image = BandPicture(band);
    TTextPixels found;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetRed(x, y) == 0x20 && image.GetGreen(x, y) == 0x20 && image.GetBlue(x, y) == 0x20) {
                found.Right = std::max(found.Right, x);
                found.Bottom = std::max(found.Bottom, y);
            }
        }
    }
    return found;
}

// The height of the task type's icon in the band: the rows that hold the blue of its databases
// (fill #5b8fd1, outline #264f86); 0 when none does.
int IconPixelHeight(const wxWindow& band) {
    const wxImage image = BandPicture(band);
    const auto near = [](int value, int wanted) { return std::abs(value - wanted) <= 12; };
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = image.GetWidth() / 2; x < image.GetWidth(); ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            if ((near(r, 0x5b) && near(g, 0x8f) && near(b, 0xd1)) ||
                (near(r, 0x26) && near(g, 0x4f) && near(b, 0x86))) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// Text scale 3: the long title of the destination page breaks into lines that end left of the
// task type's icon, drawn as large as the text, and the rule at the band's bottom runs under
// every line. (At scale 2 the page list's rows break into lines and leave the band room enough
// for the title on one line.)
TEST_F(EditSheetWindow, ALongTitleInLargeTextBreaksLeftOfTheIconAndTheRuleRunsUnderIt) {
    const DesktopTextScale large(3.0);
    CEditSheet* sheet = new CEditSheet(TaskType::BackupToDatabase, frame_);
    sheet->Task = TaskOfType(2);
    sheet->Show();
    ChooseRow(*sheet, 3);
    ASSERT_EQ(sheet->HeaderTitle(), L"Destination MySQL Server and Database");
    wxWindow* header = sheet->FindWindow(IDC_WIZARD_HEADER);
    ASSERT_NE(header, nullptr);
    bool painted = false;
    header->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    wxFont title = sheet->GetFont();
    title.SetWeight(wxFONTWEIGHT_BOLD);
    title.SetPointSize(title.GetPointSize() + 1);
    int titleWidth = 0;
    header->GetTextExtent(wxString(sheet->HeaderTitle()), &titleWidth, nullptr, nullptr, nullptr, &title);
    // The icon stands in a square of the band's first height at its right end; the texts end a
    // margin before it. It follows the text scale, as the pictures beside text do.
    const int iconSide = tw::ui::ScaledSide(kSheetIconSide, tw::ui::TextScale());
    ASSERT_GE(iconSide, 2 * kSheetIconSide);
    const auto iconLeft = [header, iconSide] { return header->GetSize().x - (2 * iconSide + header->FromDIP(16)) / 2; };
    // The title starts a margin in and would end past a margin before the icon.
    ASSERT_TRUE(PumpUntil([&] { return header->IsShownOnScreen() && iconLeft() < titleWidth + header->FromDIP(20); }))
        << "the title fits on one line: " << titleWidth << " before " << iconLeft();
    // Read from the screen once the band has drawn itself at its size.
    painted = false;
    header->Refresh();
    ASSERT_TRUE(PumpUntil([&painted] { return painted; }));
    TTextPixels text;
    ASSERT_TRUE(PumpUntil([&] { return (text = HeaderTextPixels(*header)).Right >= 0; })) << "no text seen";
    EXPECT_LT(text.Right, iconLeft()) << "a line runs under the icon";
    EXPECT_LT(text.Bottom, header->GetSize().y - 2) << "the rule strikes through the last line";
    // The databases of the icon take most of its height: more than the whole icon of small text.
    EXPECT_GT(IconPixelHeight(*header), kSheetIconSide) << "the icon keeps the size of small text";
    sheet->Destroy();
}

TEST_F(EditSheetWindow, AnotherTasksNameIsRefusedInAnyCaseAndItsOwnAcceptedInAnother) {
    CEditSheet* sheet = OpenSheet(TaskOfType(6));
    // Leaving the page with another task's name keeps the user on it.
    TypeName(*sheet, L"NIGHTLY shop DUMP");
    std::size_t before = AnsweredMessages().size();
    ChooseRow(*sheet, 2);
    ASSERT_EQ(AnsweredMessages().size(), before + 1);
    EXPECT_EQ(AnsweredMessages().back().Text, wxString(kTaskNameTaken));
    EXPECT_EQ(AnsweredMessages().back().Caption, "Tarnwell for MySQL");
    EXPECT_EQ(sheet->PageList()->GetSelection(), 0);
    EXPECT_EQ(sheet->ShownPage(), sheet->Page(0));

    // OK from another row brings the name forward.
    TypeName(*sheet, L"Purge");
    ChooseRow(*sheet, 2);
    ASSERT_EQ(sheet->Presenter()->CurrentRow(), 2);
    EXPECT_EQ(sheet->HeaderTitle(), L"Enter SQL");
    TypeName(*sheet, L"shop into its COPY");
    before = AnsweredMessages().size();
    Press(*sheet, wxID_OK);
    ASSERT_EQ(AnsweredMessages().size(), before + 1);
    EXPECT_EQ(AnsweredMessages().back().Text, wxString(kTaskNameTaken));
    EXPECT_NE(sheet->GetReturnCode(), wxID_OK);
    EXPECT_EQ(sheet->PageList()->GetSelection(), 0);
    EXPECT_EQ(sheet->ShownPage(), sheet->Page(0));

    TypeName(*sheet, L"PURGE OLD LOG ROWS");
    before = AnsweredMessages().size();
    Press(*sheet, wxID_OK);
    EXPECT_EQ(AnsweredMessages().size(), before) << AnsweredMessages().back().Text;
    EXPECT_EQ(sheet->GetReturnCode(), wxID_OK);
    EXPECT_EQ(sheet->Task.Name, L"PURGE OLD LOG ROWS");
    sheet->Destroy();
}

TEST_F(EditSheetWindow, RestoreFromFilesListsItsRecoveryRowAndShowsTheNoticeOnce) {
    const TTask& task = TaskOfType(3);
    ASSERT_EQ(task.NotUseAllSoureFile, 1);
    CEditSheet* sheet = OpenSheet(task);
    EXPECT_EQ(ListRows(*sheet),
              (std::vector<std::wstring>{L"Task Name", L"Add Backup Files", L"Recovery Databases",
                                         L"Destination MySQL Server", L"Execute SQL Script", L"Task Scheduler"}));
    sheet->SendToSheet(WM_SET_RECOVERY_PAGE, 0);
    sheet->SendToSheet(WM_SET_RECOVERY_PAGE, 0);
    EXPECT_EQ(sheet->PageList()->GetCount(), 5u);
    EXPECT_EQ(sheet->PageList()->GetString(2), "Destination MySQL Server");
    sheet->SendToSheet(WM_SET_RECOVERY_PAGE, 1);
    EXPECT_EQ(sheet->PageList()->GetString(2), "Recovery Databases");

    // Changes in a row: the notice comes once, half a second after them.
    for (int i = 0; i < 3; ++i) sheet->SendToSheet(WM_CONNECTION_CHANGED, 0);
    EXPECT_FALSE(sheet->NoticeVisible());
    ASSERT_TRUE(PumpUntil([sheet] { return sheet->NoticeVisible(); }));
    EXPECT_EQ(sheet->NoticeLink()->GetLabel(), "Database List");

    // Its link leads to row 2.
    wxHyperlinkEvent click(sheet->NoticeLink(), sheet->NoticeLink()->GetId(), wxString());
    sheet->NoticeLink()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(sheet->Presenter()->CurrentRow(), 2);
    EXPECT_EQ(sheet->PageList()->GetSelection(), 2);
    EXPECT_EQ(sheet->ShownPage(), sheet->Page(2));

    sheet->SendToSheet(WM_HIDE_CHANGE_NOTICE, 0);
    EXPECT_FALSE(sheet->NoticeVisible());
    sheet->Destroy();
}

// A copy into a new database opens with "Create a new database" chosen, and OK keeps it.
TEST_F(EditSheetWindow, ANewDestinationDatabaseStaysChosen) {
    for (const int type : {2, 5}) {
        TTask task = TaskOfType(type);
        task.ToDestinationNewDB = 1;
        task.DestNewDBName = L"shop_%DATE%";
        CEditSheet* sheet = OpenSheet(task);
        const std::size_t before = AnsweredMessages().size();
        Press(*sheet, wxID_OK);
        EXPECT_EQ(AnsweredMessages().size(), before)
            << (AnsweredMessages().empty() ? wxString() : AnsweredMessages().back().Text);
        EXPECT_EQ(sheet->GetReturnCode(), wxID_OK);
        EXPECT_EQ(sheet->Task.ToDestinationNewDB, 1) << type;
        EXPECT_EQ(sheet->Task.DestNewDBName, L"shop_%DATE%");
        sheet->Destroy();
    }
}

TEST_F(EditSheetWindow, EntryFunctionGivesTheRecordBackOnlyAfterOk) {
    TTask task = TaskOfType(0);
    const TTask original = task;
    bool cancelled = false;
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&cancelled](wxTimerEvent&) {
        CEditSheet* sheet = OpenModal<CEditSheet>();
        if (!sheet) return;
        auto* comment = dynamic_cast<wxTextCtrl*>(sheet->Page(0)->FormView().Window(IDC_TASK_COMMENT));
        comment->SetValue("Changed in the editor");
        if (cancelled) {
            Press(*sheet, wxID_OK);
            return;
        }
        // The typed comment is dropped only after the question, and only with Yes.
        const std::size_t before = AnsweredMessages().size();
        Press(*sheet, wxID_CANCEL);
        EXPECT_TRUE(sheet->IsModal());
        ASSERT_EQ(AnsweredMessages().size(), before + 1);
        EXPECT_TRUE(AnsweredMessages().back().Text.StartsWith("The changes to the task have not been saved."));
        QueueMessageAnswer(wxYES);
        Press(*sheet, wxID_CANCEL);
        cancelled = true;
    });
    guard.Start(50);
    EXPECT_FALSE(EditTask(frame_, task));
    EXPECT_EQ(task, original);
    EXPECT_TRUE(EditTask(frame_, task));
    guard.Stop();
    EXPECT_EQ(task.Comments, L"Changed in the editor");
    TTask expected = original;
    expected.Comments = task.Comments;
    EXPECT_EQ(task, expected);
}

// As in the wizard: on a screen too low for the tallest page the pages scroll and OK stays on
// the screen; on a screen tall enough nothing scrolls.
TEST_F(EditSheetWindow, PagesScrollInsideASheetTallerThanTheScreen) {
    CEditSheet* sheet = OpenSheet(TaskOfType(0));
    PumpUntil([sheet] { return sheet->IsShownOnScreen(); });
    sheet->Presenter()->RowSelected(1);  // the source server, the tallest page
    Settle();
    CWizardPage& page = *sheet->ShownPage();
    const wxSize whole = sheet->GetSize();

    sheet->FitPagesInto(whole.GetHeight() - 150);
    Settle();  // the new sizes reach every window
    EXPECT_LE(sheet->GetSize().GetHeight(), whole.GetHeight() - 150);
    EXPECT_LE(sheet->FindWindow(wxID_OK)->GetRect().GetBottom(), sheet->GetClientSize().GetHeight());
    EXPECT_GE(page.GetSize().GetHeight(), page.GetBestSize().GetHeight());

    sheet->FitPagesInto(whole.GetHeight() + 400);
    Settle();
    EXPECT_EQ(sheet->GetSize().GetHeight(), whole.GetHeight());
    sheet->Destroy();
}

TEST_F(EditSheetWindow, ReviewPicturesOfTheEditor) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const std::filesystem::path folder = std::filesystem::path(ProgramFolder()) / "shots";
    std::filesystem::create_directories(folder);
    for (const char* name : {"dialog-251", "edit-sheet-backup"}) {
        SCOPED_TRACE(name);
        const std::string picture = (folder / (std::string(name) + ".png")).string();
        ASSERT_EQ(RunCommand({std::string(ProgramFolder()) + "ui-shot", name, picture}), 0);
        const wxImage image(picture, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(image.IsOk());
        EXPECT_GE(image.GetWidth(), 600);
    }
}

// Two tasks that back up to one fixed file replace each other's backups: the Backup Files row says,
// under the file, which task's file it is already, and no more once the file is the task's own.
TEST_F(EditSheetWindow, TheBackupFilesRowSaysWhenTheFixedFileIsAnotherTasks) {
    const std::wstring shared = g_DataFolder + L"Backups/nightly.sql";
    {
        CTaskListItem other;
        other.Task = TaskOfType(0);
        other.Task.ID = 900;
        other.Task.Name = L"Nightly shop to one file";
        other.Task.BackupFilesOptions.DataToNew = 1;
        other.Task.BackupFilesOptions.DataToSameFilePath = shared;
        const auto table = tw::LockTaskTable();
        ASSERT_NE(AddTaskListItem(other), nullptr);
    }
    CEditSheet* sheet = OpenSheet(TaskOfType(0));
    ChooseRow(*sheet, 3);
    CWizardPage& page = *sheet->ShownPage();
    ASSERT_EQ(page.TemplateId(), task_page::kTemplateBackupFiles);
    auto* note = dynamic_cast<wxStaticText*>(page.FormView().Window(task_page::IDC_SAME_FILE_NOTE));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->IsShown());
    ClickRadio(page, task_page::IDC_DATA_TO_SAME);
    Type(page, task_page::IDC_SAME_FILE_PATH, shared);
    EXPECT_TRUE(note->IsShown());
    // Broken into lines within the page: read as one text.
    wxString said = note->GetLabel();
    said.Replace("\n", " ");
    EXPECT_TRUE(said.Contains("\"Nightly shop to one file\"")) << said;
    // Wrapped within the page: the whole text shows.
    EXPECT_LE(note->GetRect().GetRight(), page.GetClientSize().GetWidth());
    Type(page, task_page::IDC_SAME_FILE_PATH, g_DataFolder + L"Backups/own.sql");
    EXPECT_FALSE(note->IsShown());
    Type(page, task_page::IDC_SAME_FILE_PATH, shared);
    EXPECT_TRUE(note->IsShown());
    ClickRadio(page, task_page::IDC_DATA_TO_NEW);
    EXPECT_FALSE(note->IsShown());
    sheet->Destroy();
}

// Where the toolkit itself placed a window within its parent: what the screen shows, which is
// not always where the window believes it stands.
wxRect ToolkitRect(const wxWindow& window) {
    struct TAllocation {
        int X, Y, Width, Height;
    } allocation{};
    using TGetAllocation = void (*)(void*, TAllocation*);
    const auto get = reinterpret_cast<TGetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    if (!get || !window.GetHandle()) return {};
    get(window.GetHandle(), &allocation);
    return {allocation.X, allocation.Y, allocation.Width, allocation.Height};
}

// Nothing of the sheet stands over the header band on any row of any type: the change notice
// beside OK, empty until a restore's files change, was laid out without height and stayed where
// the toolkit had first put it, a line of its background across the header's title (black under
// a dark theme).
TEST_F(EditSheetWindow, NothingStandsOverTheHeaderOnAnyRow) {
    for (const TTask& task : tasks_) {
        SCOPED_TRACE(task.Type);
        CEditSheet* sheet = OpenSheet(task);
        ASSERT_TRUE(PumpUntil([sheet] { return sheet->IsShownOnScreen(); }));
        wxWindow* header = sheet->FindWindow(IDC_WIZARD_HEADER);
        ASSERT_NE(header, nullptr);
        for (int row = 0; row < static_cast<int>(sheet->PageList()->GetCount()); ++row) {
            SCOPED_TRACE(row);
            ChooseRow(*sheet, row);
            Settle();
            const wxRect band = ToolkitRect(*header);
            ASSERT_FALSE(band.IsEmpty());
            for (wxWindow* child : header->GetParent()->GetChildren()) {
                if (child == header || child->IsTopLevel() || !child->IsShown()) continue;
                EXPECT_FALSE(ToolkitRect(*child).Intersects(band))
                    << wxString(child->GetClassInfo()->GetClassName()) << " " << child->GetId() << " at "
                    << ToolkitRect(*child).y << " over the header at " << band.y << ".." << band.GetBottom();
            }
        }
        sheet->Destroy();
        Settle();
    }
}

}  // namespace edit_sheet_window_test
