// The full-backup frequency, backup-file settings, database-name prompt and tablespace choice
// of a task, without their windows.
#pragma once

#include "core/records/BackupFileRecords.h"
#include "ui/controls/forms/VexaCustomImpl.h"
#include "ui/dialogs/options/OptionValidators.h"

class COptionBackupLogic {
public:
    explicit COptionBackupLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    int FullBackupMode = 0;  // 0 only the first full backup, 1 a full backup every N
    int FullBackupEvery = 7;

    void Load();
    // The number is checked whichever choice is made.
    TCheckResult Ok();

private:
    CVexaCustomImpl& impl_;
};

class COptionBackupFileLogic {
public:
    explicit COptionBackupFileLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    TBackupFilesOptions Files;

    void Load();
    TCheckResult Ok();
    // The whole record becomes a default one, also the parts the dialog does not show.
    void Reset();

private:
    void Bind();

    CVexaCustomImpl& impl_;
};

class CEnterDatabaseLogic {
public:
    explicit CEnterDatabaseLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    std::wstring DatabaseName;

    void Load();
    TCheckResult Ok();

private:
    CVexaCustomImpl& impl_;
};

class CBackupTablespacesLogic {
public:
    explicit CBackupTablespacesLogic(CVexaCustomImpl& impl) : impl_(impl) {}

    int Choice = 0;  // 0 none, 1 all, 2 those of the selected databases and tables
    int BackupWording = 1;

    void Load();
    TCheckResult Ok();

private:
    CVexaCustomImpl& impl_;
};
