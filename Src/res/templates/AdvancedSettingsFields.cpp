/*
 * Builds the task's advanced dump options as one constant table of TAdvancedField rows and hands
 * it out as a span. Three small makers each fill one kind of row. Each row names a control id and
 * a label, and binds one TAdvancedSettings member through a member pointer: an int for flags,
 * numbers and the list, a wstring for texts. A value row names by EnabledBy the check box that
 * controls it, and the row order is the dialog's tab order.
 */
#include "res/templates/AdvancedSettingsFields.h"

#include <array>
#include <climits>

namespace {

using S = TAdvancedSettings;
using K = TAdvancedKind;

// A check box bound to an int member. enabledBy 0 means no other box controls it; hidden keeps it
// bound while it is not shown.
constexpr TAdvancedField Flag(int id, const wchar_t* label, int S::*field, int enabledBy = 0, bool hidden = false) {
    return {id, label, K::Flag, field, nullptr, enabledBy, hidden};
}
// A number edit bound to an int member, controlled by the check box enabledBy and held within
// minimum to maximum. For example, 2197 takes rows per INSERT from 0 to 99999.
constexpr TAdvancedField Number(int id, const wchar_t* label, int S::*field, int enabledBy, int minimum, int maximum) {
    return {id, label, K::Number, field, nullptr, enabledBy, false, minimum, maximum};
}
// A text edit's Label is empty because its check box's text stands before it. Only the wstring
// member pointer is set, and the int pointer stays null.
constexpr TAdvancedField Text(int id, std::wstring S::*field, int enabledBy) {
    return {id, L"", K::Text, nullptr, field, enabledBy, false};
}

// Every value row directly follows the flag that enables it, so 2452 comes right after 2430 and
// names 2430 as EnabledBy. A flag can also be enabled by another flag, as 2451 is by 2448. The
// list row has no maker, so it is written out in full. It binds the int CompatibleOptions, enabled
// by the hidden flag 2471, and is hidden too.
const std::array kFields{
    Flag(2348, L"Flush tables before the backup", &S::FlushTables),
    Flag(2354, L"Lock all tables for read", &S::LockTables),
    Flag(2387, L"Flush the logs before the backup", &S::FlushLog),
    Flag(2352, L"Quote names with back quotes", &S::QuoteWithSimplePoint),
    Flag(2386, L"Set the connection character set", &S::SetConnectionCharacterSet),
    Flag(2428, L"Sort the rows by primary key", &S::SortByPrimaryKey),
    Flag(2432, L"Single transaction", &S::SingleTransaction),
    Flag(2433, L"Dump times in UTC", &S::SetTimeZoneAsUTC),
    Flag(2434, L"Flush privileges after the backup", &S::FlushPrivileges),
    Flag(2435, L"Continue even if an error occurs", &S::ContinueEvenIfError),
    Flag(2430, L"Net buffer length", &S::SetNetBuffer),
    Number(2452, L"", &S::NetBufferLength, 2430, 0, INT_MAX),
    Flag(2431, L"Max allowed packet", &S::SetMaxPacket),
    Number(2455, L"", &S::MaxPacketSize, 2431, 0, INT_MAX),
    Flag(2429, L"SELECT...FROM...WHERE", &S::UseSelectFromWhere),
    Text(2457, &S::Where, 2429),
    Flag(2436, L"Statements with comments", &S::StatementsWithComments),
    Flag(2447, L"Make a slave from the master", &S::MakeSSFromMS),
    Flag(2448, L"Make a new slave from the original slave", &S::MakeNewSSFromOriginalSS),
    Flag(2451, L"Include master host and port", &S::IncludeMasterHostAndPort, 2448),
    Flag(2449, L"Add STOP SLAVE and START SLAVE", &S::AddSTOPSLAVEAndSTARTSLAVE),
    Flag(2450, L"Delete the master logs", &S::DelMasterLogs),
    Flag(2406, L"Add CREATE DATABASE", &S::AddCreateDataBase),
    Flag(2408, L"Add DROP TABLE", &S::AddDropTables),
    Flag(2388, L"Add LOCK TABLES", &S::AddLockTables),
    Flag(2389, L"Add DELETE of all rows", &S::AddDeleteAll),
    Flag(2409, L"Add SET NAMES", &S::AddSetNamesCharacter),
    Flag(2401, L"Add SET SQL_NOTES", &S::AddSetSQLNotes),
    Flag(2393, L"Add SET AUTOCOMMIT", &S::AddSetAutoCommit),
    Flag(2400, L"Add SET UNIQUE_CHECKS", &S::AddSetUNIQUEChecks),
    Flag(2394, L"Add SET FOREIGN_KEY_CHECKS", &S::AddSetForeignKeyChecks),
    Flag(2390, L"Complete INSERT statements", &S::UseCompleteInsert),
    Flag(2410, L"INSERT DELAYED", &S::UseInsertDelayed),
    Flag(2391, L"INSERT IGNORE", &S::UseInsertIgnore),
    Flag(2399, L"REPLACE in place of INSERT", &S::UseReplaceToInsert),
    Flag(2396, L"Keys disabled around the INSERTs", &S::SurroundInsertWithAlterTbale),
    Flag(2395, L"Binary columns as hexadecimal", &S::DumpBinaryColumns),
    Flag(2404, L"Quote column names that are keywords", &S::KeywordsColumnNames),
    Flag(2402, L"Multiple-row INSERT,", &S::UseMultipleRowInsert),
    Number(2197, L"rows per INSERT statement", &S::MultipleRowNumber, 2402, 0, 99999),
    Flag(2437, L"Fields terminated by", &S::UseFieldsTerminated),
    Text(2464, &S::FieldsTerminated, 2437),
    Flag(2438, L"Fields enclosed by", &S::UseFieldsEnclosed),
    Text(2466, &S::FieldsEnclosed, 2438),
    Flag(2442, L"Fields optionally enclosed by", &S::UseFieldsOptionallyEnclosed),
    Text(2468, &S::FieldsOptionallyEnclosed, 2442),
    Flag(2440, L"Fields escaped by", &S::UseFieldsEscaped),
    Text(2465, &S::FieldsEscaped, 2440),
    Flag(2441, L"Lines terminated by", &S::UseLinesTerminated),
    Text(2467, &S::LinesTerminated, 2441),
    // Kept and bound, not shown: last, so that its empty row ends the dialog.
    Flag(2471, L"Compatible Options", &S::UseCompatible, 0, true),
    TAdvancedField{2444, L"", K::List, &S::CompatibleOptions, nullptr, 2471, true},
};

}  // namespace

// Returns a view of the table in tab order, valid for the program's whole run.
std::span<const TAdvancedField> AdvancedSettingsFields() { return kFields; }
