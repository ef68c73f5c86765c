// The data folder: its choice at start (per-user or all-users root, by WorkFor.dat), its
// subfolders, the seeding of missing data files from the program folder, its relocation
// between the two roots, and the close-time saves of the three list files.
#pragma once

#include <functional>
#include <string>

// The three base folders, asked once per process: the user's documents folder, the shared
// base of the all-users root and the program folder (ending with "/"). true when all three
// are known.
bool GetBaseFolders(std::wstring& userDocuments, std::wstring& sharedDocuments, std::wstring& programFolder);

// The user's documents folder, asked afresh.
void QueryMyDocumentsPath(std::wstring& path);

// Reads (or creates holding "0") WorkFor.dat in the all-users root, sets g_DataFolder, makes
// it with "Logs/", "History/" and "Temp/", empties "Temp/" and removes the temporary files
// that killed saves left in the data folder. false on any failure (a
// folder that cannot be made has been reported through the message hook).
bool PrepareDataFolders(const std::wstring& userDocuments, const std::wstring& sharedDocuments);

// Makes the folder with every missing parent; on failure shows "Failed to create the folder"
// and returns false.
bool CreateFolderOrFail(const std::wstring& path);

// The start of every program on the data: GetBaseFolders, PrepareDataFolders, SeedDataFiles.
// The program folder into `programFolder`; false when a step failed (as those steps report).
bool ChooseDataFolder(std::wstring& programFolder);

// Copies options.dat, tasks.tsk and connections.dat from the program folder into the data
// folder where the data folder lacks them; existing data is never overwritten.
void SeedDataFiles(const std::wstring& programFolder);

// Copies the data into the other root (1: all-users, else per-user). Returns the new root,
// or an empty text when it equals the data folder or a step failed. Neither g_DataFolder
// nor the options change, unless `commit` is given: it then runs with the new root under the
// store guard that covers the last part of the copy, so that it can switch the data folder
// before any run log, history or data file is written again (tasks may be running); the
// relocation fails when it returns false.
//
// The run-log and history folders, which may be large, are copied first without the guard;
// under it only what changed since is copied again, with the data files.
std::wstring RelocateDataFolder(int workFor, const std::function<bool(const std::wstring& newRoot)>& commit = {});

// Writes the choice into WorkFor.dat of the all-users root: 1 written, 0 not.
int SaveWorkForFile(int workFor);

// Write the list whole into the scratch folder, then put it in place of the data file:
// 1 saved, 0 not (the data file is then as it was).
int SaveTaskListViaTemp();
int SaveConnectionListViaTemp();
int SaveErrorReportsViaTemp();

namespace tw {

// base + "/Corvane/MySQL/Tarnwell/".
std::wstring DataRootBelow(const std::wstring& base);

}  // namespace tw
