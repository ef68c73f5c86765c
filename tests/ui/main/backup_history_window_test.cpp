// The backup history dialog as a window: four chains listed; "Show Files" hands the file or
// the folder to the file manager (a FileManager1 of this test on the session bus), or names
// the missing folder; "Create Recovery Task" asks and prepares the restore task.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GuiTest.h"
#include "ModalScript.h"
#include "platform/TextCodec.h"
#include "res/templates/LogsTemplates.h"
#include "ui/controls/grid/VexaGridCtrl.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/history/HistoryFixture.h"
#include "ui/main/history/BackupHistoryDlg.h"
#include "ui/main/history/FileManager.h"
#include "ui/main/startup/UiResource.h"

namespace tw::test {
namespace {

// The paths that file:// URIs name, as a file manager reads them.
std::vector<std::wstring> PathsOf(const std::vector<std::string>& uris) {
    std::vector<std::wstring> paths;
    for (const std::string& uri : uris) {
        gchar* name = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
        paths.push_back(name ? PathToWide(name) : L"not a file URI: " + Utf8ToWide(uri));
        // g_free accepts null, so the failed case needs no check.
        g_free(name);
    }
    return paths;
}

// org.freedesktop.FileManager1 on a connection and thread of its own, recording each call.
class FakeFileManager {
public:
    // One recorded method call: the method name and its URI list. The startup id argument is read
    // but not kept.
    struct Call {
        std::string Method;
        std::vector<std::string> Uris;
    };

    // The constructor starts Serve on its own thread and blocks until Serve has either owned the
    // bus name or given up, so Owned() is final once construction returns. thread_ is declared
    // last, so the mutex, condition variable and state already exist when Serve starts.
    FakeFileManager() : thread_([this] { Serve(); }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return state_ != State::Starting; });
    }
    // The quit is queued onto the serving thread's context so the loop ends on that thread. join
    // then waits for Serve to unregister, close the connection and free its objects.
    ~FakeFileManager() {
        if (context_) {
            g_main_context_invoke(
                context_,
                [](gpointer loop) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return FALSE;
                },
                loop_);
        }
        thread_.join();
    }

    // Reads state_ without the lock: it is written once under the lock before the constructor's
    // wait ends, and never again.
    bool Owned() const { return state_ == State::Serving; }
    // Returns a copy under the lock, because OnMethod appends from the serving thread.
    std::vector<Call> Calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    enum class State { Starting, Serving, Failed };

    // Runs on the serving thread for both ShowItems and ShowFolders; each takes (as, s) as
    // declared in the XML. ^as hands back a newly allocated string array, freed with g_strfreev,
    // while &s only borrows the startup string. The empty reply answers the caller so it does not
    // wait for a timeout.
    static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto* me = static_cast<FakeFileManager*>(self);
        Call call{method, {}};
        gchar** uris = nullptr;
        const gchar* startup = nullptr;
        g_variant_get(parameters, "(^as&s)", &uris, &startup);
        // Tolerates a null array as well as an empty one.
        for (gchar** uri = uris; uri && *uri; ++uri) call.Uris.emplace_back(*uri);
        g_strfreev(uris);
        {
            const std::lock_guard lock(me->mutex_);
            me->calls_.push_back(std::move(call));
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    // Makes a context of its own the thread default, so the connection made here dispatches its
    // calls on this thread's loop and not the test's wx loop. The connection is private, made from
    // the session address, so the name must be requested by hand. MESSAGE_BUS_CONNECTION makes it
    // register with the bus first.
    void Serve() {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        // Stays Failed unless registration succeeds and the name request answers 1.
        State result = State::Failed;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusConnection* bus =
            address ? g_dbus_connection_new_for_address_sync(
                          address,
                          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, nullptr)
                    : nullptr;
        g_free(address);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'>"
            "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
            "<method name='ShowFolders'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
            "</interface></node>",
            nullptr);
        // Static so the table outlives the registration; only the method-call handler is set.
        static const GDBusInterfaceVTable vtable{&FakeFileManager::OnMethod, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so a call that arrives as soon as
        // the name is owned already finds its handler.
        if (bus && node &&
            g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                              nullptr, nullptr) > 0) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            guint32 answer = 0;
            if (reply) {
                g_variant_get(reply, "(u)", &answer);
                g_variant_unref(reply);
            }
            // Only a reply of 1 counts as owning the name. Any other answer, or no reply within
            // 5000 ms, leaves Failed, and SetUp then stops the test.
            if (answer == 1) result = State::Serving;
        }
        {
            const std::lock_guard lock(mutex_);
            state_ = result;
        }
        // Notified after the lock is released; this wakes the constructor's wait.
        changed_.notify_all();
        // On failure the loop never runs, and the thread goes straight to cleanup and ends.
        if (result == State::Serving) g_main_loop_run(loop_);
        if (node) g_dbus_node_info_unref(node);
        if (bus) {
            // Closing the connection makes the bus drop the name, so the next test's instance can
            // own it again.
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_loop_unref(loop_);
        // Popped before the unref, the reverse of the setup order.
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Starting;
    std::vector<Call> calls_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

class HistoryWindowTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        // Without the name, "Show Files" would reach a real file manager or none, and the recorded
        // calls would stay empty.
        ASSERT_TRUE(files_.Owned()) << "the test bus has no room for the file manager";
    }

    // Opens the dialog, selects the rows, runs `act` on it, closes it.
    void WithDialog(const std::vector<int>& rows, const std::function<void(CBackupHistoryDlg&)>& act) {
        // The first two actions go to the real file-manager functions, which reach files_ over the
        // session bus. The third only records the task it would prepare.
        CBackupHistoryDlg dialog(kDaily, nullptr);
        dialog.SetActions({[](const std::wstring& file) { return ui::ShowFileInFileManager(file); },
                           [](const std::wstring& folder) { return ui::ShowFolderInFileManager(folder); },
                           [this](wxWindow*, const TTask& task) { prepared_.push_back(task); }});
        // The step runs while the dialog is modal, and ending it there returns ShowModal below.
        const ModalScript script({[&](wxDialog&) {
            // The last chain is current, and selected, when the dialog opens.
            EXPECT_EQ(dialog.Grid()->GetSelectedRowList(), std::vector<int>{3});
            // Cleared first, so exactly the given rows are selected. An empty list leaves nothing
            // selected, which makes each action warn.
            dialog.Grid()->ClearSelection();
            for (const int row : rows) dialog.Grid()->SelectRow(row, true);
            act(dialog);
            dialog.EndModal(wxID_OK);
        }});
        dialog.ShowModal();
        // 1 proves the dialog really went modal and the step ran.
        EXPECT_EQ(script.Ran(), 1u);
    }

    FakeFileManager files_;
    std::vector<TTask> prepared_;
};

TEST_F(HistoryWindowTest, ListsTheChainsUnderTheTasksName) {
    WithDialog({}, [](CBackupHistoryDlg& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Backup Files History - Daily");
        CVexaGridCtrl* grid = dialog.Grid();
        ASSERT_EQ(grid->GetNumberRows(), 4);
        ASSERT_EQ(grid->GetNumberCols(), 5);
        EXPECT_EQ(grid->GetColLabelValue(1), "Kind");
        EXPECT_EQ(grid->GetCellValue(0, 1), "Full");
        EXPECT_EQ(grid->GetCellValue(1, 1), "Incremental");
        EXPECT_EQ(grid->GetCellValue(2, 1), "Differential");
        EXPECT_EQ(grid->GetCellValue(3, 1), "Full");
        EXPECT_EQ(grid->GetCellValue(3, 2), "1");
        EXPECT_EQ(grid->GetCurrentRow(), 3);
        EXPECT_EQ(dialog.FindWindow(kHistoryShowFiles)->GetLabel(), "Show Files");
    });
}

TEST_F(HistoryWindowTest, ShowFilesHandsTheFileOrFolderToTheFileManagerOrNamesTheMissingFolder) {
    // With no row selected only the warning appears, and no call is made.
    WithDialog({}, [](CBackupHistoryDlg& dialog) { dialog.OnShowFiles(); });
    ASSERT_EQ(AnsweredMessages().size(), 1u);
    EXPECT_EQ(AnsweredMessages()[0].Text, "Please select at least one item.");
    EXPECT_TRUE(AnsweredMessages()[0].Style & wxICON_WARNING);

    // Three rows give two calls and one message. A row whose file exists hands the file
    // (ShowItems), a row with only its folder hands the folder (ShowFolders), and a row whose
    // folder is gone is named in a message.
    WithDialog({0, 2, 3}, [](CBackupHistoryDlg& dialog) { dialog.OnShowFiles(); });
    const std::vector<FakeFileManager::Call> calls = files_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Method, "ShowItems");
    EXPECT_EQ(PathsOf(calls[0].Uris), std::vector<std::wstring>{File("a/full.sql")});
    EXPECT_EQ(calls[1].Method, "ShowFolders");
    EXPECT_EQ(PathsOf(calls[1].Uris), std::vector<std::wstring>{Folder("c")});
    ASSERT_EQ(AnsweredMessages().size(), 2u);
    EXPECT_EQ(AnsweredMessages()[1].Text,
              wxString::Format("The path '%s' does not exist or is not a directory.", wxString(Folder("d"))));
}

// A desktop without a file manager and without its opener: Show Files tells the user, with the
// folder to open by hand, as a page no browser can show does.
TEST_F(HistoryTest, ShowFilesWithoutAFileManagerSaysSo) {
    {
        // The fixture is HistoryTest, so no FileManager1 of this test holds the name. With no
        // opener to start, the failure is reported before the call returns, which is why the count
        // is asserted right after the block.
        const DesktopOpenerStandIn none("");
        EXPECT_FALSE(ui::OpenFolderWithXdgOpen(Folder("c")));
    }
    ASSERT_EQ(AnsweredMessages().size(), 1u);
    EXPECT_TRUE(AnsweredMessages()[0].Text.StartsWith("No file manager could be started to show\n" +
                                                     wxString(Folder("c")) + "\n\nxdg-open: "))
        << AnsweredMessages()[0].Text;

    // An opener that starts and then finds nothing to open with: told once it ended.
    const DesktopOpenerStandIn failing("exit 3");
    // The opener starts, so the call returns true. Its failure is known only after the process
    // exits, hence the pump.
    EXPECT_TRUE(ui::OpenFolderWithXdgOpen(Folder("c")));
    EXPECT_TRUE(PumpUntil([] { return AnsweredMessages().size() == 2; }));
    EXPECT_TRUE(AnsweredMessages().back().Text.StartsWith("No file manager could be started to show"))
        << AnsweredMessages().back().Text;
}

TEST_F(HistoryWindowTest, CreateRecoveryTaskAsksThenPreparesTheRestoreTask) {
    // With these two names taken, the next free one is "Recovery of Daily(2)", checked below.
    AddTask(30, L"Recovery of Daily");
    AddTask(31, L"Recovery of Daily(1)");
    WithDialog({}, [](CBackupHistoryDlg& dialog) { dialog.OnCreateRecoveryTask(); });
    ASSERT_EQ(AnsweredMessages().size(), 1u);
    EXPECT_EQ(AnsweredMessages()[0].Text, "Please select at least one item.");

    // Two chains that share a file; No to the question prepares nothing.
    WithDialog({0, 1}, [](CBackupHistoryDlg& dialog) { dialog.OnCreateRecoveryTask(); });
    EXPECT_EQ(AnsweredMessages().back().Text, "Do you want to create a recovery task of Daily?");
    // Yes and No: a Cancel would only do what No does.
    EXPECT_EQ(AnsweredMessages().back().Style & (wxYES_NO | wxCANCEL), wxYES_NO);
    // No answer is queued, so the question is answered No and no task is prepared.
    EXPECT_TRUE(prepared_.empty());

    // Queued answers are used in order by the next message boxes.
    QueueMessageAnswer(wxYES);
    WithDialog({0, 1}, [](CBackupHistoryDlg& dialog) { dialog.OnCreateRecoveryTask(); });
    ASSERT_EQ(prepared_.size(), 1u);
    EXPECT_EQ(prepared_[0].Name, L"Recovery of Daily(2)");
    EXPECT_EQ(prepared_[0].Type, 3);
    EXPECT_EQ(prepared_[0].DestinationServer.Host, L"db.example");
    ASSERT_EQ(prepared_[0].SoureBackupList.size(), 3u);
    // The count is 3: the first warning, the question answered No, and this question answered Yes.
    // A missing-files question would make it 4.
    EXPECT_EQ(AnsweredMessages().size(), 3u);  // no question about missing files

    // A deleted file in an earlier chosen chain asks too; Yes goes on with the files found.
    QueueMessageAnswer(wxYES);
    // Two answers are queued: one for the create question and one for the missing-files question
    // that follows.
    QueueMessageAnswer(wxYES);
    WithDialog({2, 0}, [](CBackupHistoryDlg& dialog) { dialog.OnCreateRecoveryTask(); });
    EXPECT_TRUE(AnsweredMessages().back().Text.StartsWith("The backup files do not exist;"));
    ASSERT_EQ(prepared_.size(), 2u);
    EXPECT_EQ(prepared_[1].SoureBackupList.size(), 2u);

    // Nothing found at all: Yes gives a task without files.
    QueueMessageAnswer(wxYES);
    QueueMessageAnswer(wxYES);
    WithDialog({3}, [](CBackupHistoryDlg& dialog) { dialog.OnCreateRecoveryTask(); });
    ASSERT_EQ(prepared_.size(), 3u);
    EXPECT_TRUE(prepared_[2].SoureBackupList.empty());
}

TEST_F(HistoryWindowTest, RefreshShowsAChainWrittenMeanwhileAndTheMarkerHoldsWhileOpen) {
    // The marker is read before, during and after RunBackupHistoryDialog, to show it is set only
    // while the dialog is open.
    EXPECT_FALSE(ui::BackupHistoryDialogOpen());
    bool open = false;
    const ModalScript script({[&](wxDialog& dialog) {
        open = ui::BackupHistoryDialogOpen();
        auto& history = dynamic_cast<CBackupHistoryDlg&>(dialog);
        TTask task;
        ASSERT_TRUE(CopyTaskRecord(kDaily, task));
        const std::wstring path = HistoryPathOf(task.HistoryFilePath);
        TBackupHistoryEntry entry;
        entry.BackupPath = Folder("a");
        // The folder is the history path with kHistoryFileName cut off its end: ".../x/" +
        // kHistoryFileName gives ".../x/". A result of 0 is success.
        ASSERT_EQ(AppendHistoryEntry(entry, path.substr(0, path.size() - std::wstring(kHistoryFileName).size()), path),
                  0);
        history.OnRefresh();
        // The four chains listed at start plus the one appended give 5, so OnRefresh rereads the
        // file.
        EXPECT_EQ(history.Grid()->GetNumberRows(), 5);
        dialog.EndModal(wxID_CANCEL);
    }});
    ui::RunBackupHistoryDialog(kDaily, nullptr);
    EXPECT_TRUE(open);
    EXPECT_FALSE(ui::BackupHistoryDialogOpen());
}

}  // namespace
}  // namespace tw::test
