/*
 * Helpers for a database list: one clears a database's selection with its backup options and
 * objects, the other spots server schemas by name.
 */
#include "ui/dialogs/connection/SystemSchemas.h"

#include "core/NoCase.h"

void DeselectDatabaseItem(TDatabaseItem& item) {
    item.SelectState = 1;
    item.BackupNewContents = item.BackupStruct = item.BackupRecords = 0;
    for (auto list : {&TDatabaseItem::arrTableList, &TDatabaseItem::arrViewList, &TDatabaseItem::arrTriggerList,
                      &TDatabaseItem::arrStoredProcedures, &TDatabaseItem::arrFunctions, &TDatabaseItem::arrEvents}) {
        for (TDatabaseObjectItem& object : item.*list) object.SelectState = 1;
    }
}

bool IsSystemSchemaName(const std::wstring& name) {
    for (const wchar_t* own : {L"information_schema", L"performance_schema", L"mysql", L"sys"}) {
        // Compared without ASCII case, so "MySQL" also matches.
        if (tw::EqualsAsciiNoCase(name, own)) return true;
    }
    return false;
}
