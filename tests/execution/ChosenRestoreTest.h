// The restore of chosen objects as its tests drive it: the files' catalogue with one database
// ticked, as the restore task's pages list it, and a run of the restore task with that choice.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/script/SqlScriptParser.h"
#include "execution/RunnerTestSupport.h"
#include "execution/manager/TaskManager.h"
#include "execution/runners/RestoreFromFilesRunner.h"

namespace tw::test {

class ChosenRestoreTest : public RunnerTest {
protected:
    // The files' catalogue: the database `chosen` ticked but for the objects named in
    // `unticked`, every other database left with all it holds.
    static std::vector<TDatabaseItem> ChooseDatabase(const std::vector<std::wstring>& files, const std::string& chosen,
                                                     const std::set<std::wstring>& unticked = {}) {
        CSqlScriptParser parser;
        for (const std::wstring& file : files) EXPECT_EQ(parser.AnalyzeFile(file, nullptr, 0), 0) << WideToUtf8(file);
        std::vector<TDatabaseItem> databases;
        parser.ExportCatalogue(databases);
        for (TDatabaseItem& database : databases) {
            if (database.Name != Utf8ToWide(chosen)) {
                DeselectDatabaseItem(database);
                continue;
            }
            for (auto* list : {&database.arrTableList, &database.arrViewList, &database.arrTriggerList,
                               &database.arrStoredProcedures, &database.arrFunctions, &database.arrEvents})
                for (TDatabaseObjectItem& object : *list)
                    if (unticked.count(object.Name)) object.SelectState = 1;
        }
        return databases;
    }

    // Runs restore task `id` of `files` by `login` with `selection`: the chosen objects alone, or
    // every object of the files when `only` is false. The run's result; its log lines into `log`.
    static int RestoreChosen(int id, const MariaDbPeer& login, const std::vector<std::wstring>& files,
                             const std::vector<TDatabaseItem>& selection, std::vector<std::wstring>& log, bool goOn,
                             bool only = true) {
        TTask task = RestoreTask(id, PeerConnection(login), files);
        task.NotUseAllSoureFile = only ? 1 : 0;
        task.BackupOptions.AdvancedSettings.ContinueEvenIfError = goOn ? 1 : 0;
        task.BackupOptions.arrDatabase = selection;
        CTaskListItem item = MakeItem(task);
        std::wstring errors;
        const int result = RunRestoreFromFilesTask(errors, g_TaskManager, item);
        log = Log();
        return result;
    }

    // A run that left `skipped` statements out ends as partly done, never as a success, and its
    // last line counts them; one that left none out succeeds.
    static void ExpectPartlyDone(int result, const std::vector<std::wstring>& log, std::size_t skipped) {
        if (skipped == 0) {
            EXPECT_EQ(result, 0) << Joined(log);
            EXPECT_FALSE(Logged(log, L"partly done")) << Joined(log);
            return;
        }
        EXPECT_EQ(result, -1) << Joined(log);
        EXPECT_TRUE(Logged(log, L"The restore of the chosen objects is partly done: " + std::to_wstring(skipped) +
                                    L" statements were left out"))
            << Joined(log);
    }
};

}  // namespace tw::test
