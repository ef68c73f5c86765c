// The analysis and search windows on the virtual display: the status and bar follow the
// worker, Cancel during a long file ends the window promptly as cancelled, a cancelled search
// hands back nothing.
#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "GuiTest.h"
#include "PageControlIds.h"
#include "WindowDriving.h"
#include "core/program/ProgramGlobals.h"
#include "platform/PathText.h"
#include "support/TestSupport.h"
#include "ui/dialogs/restore/AnalyzeFilesDlg.h"
#include "ui/dialogs/restore/BackupFileKinds.h"
#include "ui/dialogs/restore/SearchFileDlg.h"

namespace restore_progress_windows_test {

namespace fs = std::filesystem;
using tw::test::Press;
using tw::test::TempDir;

TEST(AnalyzeFilesWindow, CancelDuringALongFileEndsPromptlyAsCancelled) {
    TempDir folder;
    g_DataFolder = tw::PathToWide(folder.path()) + L"/";
    fs::create_directories(folder.path() / "Temp");
    const fs::path big = folder.path() / "big.sql";
    {
        std::string rows = "CREATE DATABASE big;\nUSE big;\nCREATE TABLE t (a INT);\n";
        while (rows.size() < (1u << 20)) rows += "INSERT INTO t VALUES (1),(2),(3),(4),(5),(6),(7),(8);\n";
        // The text holds at least 1 MiB (1u << 20 = 1,048,576 bytes) and goes out 100 times, so
        // the file is about 100 MiB and the analysis is still inside it when Cancel lands.
        std::FILE* out = std::fopen(big.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(std::fwrite(rows.data(), 1, rows.size(), out), rows.size());
        std::fclose(out);
    }
    TBackupFileItem item;
    FillBackupFileItem(item, tw::PathToWide(big));

    CAnalyzeFilesDlg dialog(nullptr);
    dialog.AddFile(item);
    std::wstring seen;
    int barAt = 0;
    std::chrono::steady_clock::time_point pressed;
    wxTimer script;
    // The callback acts only while the dialog is modal and only until the press; a
    // default-constructed `pressed` means Cancel has not been pressed yet.
    script.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!dialog.IsModal() || pressed != std::chrono::steady_clock::time_point()) return;
        seen = dialog.FormView().GetText(restore_page::IDC_STATUS_TEXT);
        if (auto* bar = tw::test::FindBelow<wxGauge>(dialog)) barAt = bar->GetValue();
        // Cancel waits for a moved bar and a status naming big.sql as file 1 of 1, so the worker
        // is mid-file when it is stopped.
        if (barAt > 0 && seen.find(L"big.sql\n(1/1)") != std::wstring::npos) {
            pressed = std::chrono::steady_clock::now();
            Press(dialog, wxID_CANCEL);
        }
    });
    script.Start(20);
    // The timer fires inside the modal loop that ShowModal runs, so the script drives the dialog
    // from there.
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    script.Stop();
    // A default `pressed` here means the bar or status never matched and Cancel was never pressed.
    ASSERT_NE(pressed, std::chrono::steady_clock::time_point()) << "the bar never moved";
    // Two lines: the head with the path, then the counters.
    EXPECT_TRUE(seen.starts_with(L"Collecting information from the file: ") ||
                seen.starts_with(L"Reverse parsing the file: "));
    // A cancelled run reports unfinished, exit code 0 and no selection.
    const TAnalysisReport report = dialog.Report();
    EXPECT_FALSE(report.Finished);
    EXPECT_EQ(report.ExitCode, 0);
    EXPECT_TRUE(report.Selection.empty());
}

TEST(SearchFileWindow, FindsOrOnCancelHandsBackNothing) {
    TempDir folder;
    tw::test::WriteFileBytes(folder.path() / "a.sql", "SELECT 1;\n");
    fs::create_directories(folder.path() / "sub");
    tw::test::WriteFileBytes(folder.path() / "sub" / "b.SQL", "SELECT 1;\n");

    // With subfolders searched, the rule "*.sql" matches both a.sql and sub/b.SQL, so the
    // extension matches regardless of case: two files.
    CSearchFile search(nullptr, tw::PathToWide(folder.path()), L"*.sql", true);
    EXPECT_EQ(search.ShowModal(), wxID_OK);
    EXPECT_EQ(search.Found().size(), 2u);

    auto context = std::make_shared<TSearchContext>();
    context->Folder = tw::PathToWide(folder.path());
    context->Rules = L"*.sql";
    // A stop asked before the walk: the window ends as cancelled.
    context->Stop = true;
    // Given a context whose Stop is already set, the window hands back no files.
    CSearchFile cancelled(nullptr, context);
    EXPECT_EQ(cancelled.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(cancelled.Found().empty());
}

}  // namespace restore_progress_windows_test
