// The error reports: g_ErrorReports in memory (newest first) and <data>/Logs/errors.rpt on
// disk (root "Errors", "Count"/"Total", then one "Error" per report, oldest first).
#pragma once

#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "core/xml/EncryptedXmlDocument.h"

// Appends an "Error" element to the root; the cursor ends at the root. 0, or -1 when the
// document refuses the element.
int WriteErrorEntry(CEncryptedXmlDocument& doc, const TLogEntry& entry);

// Appends the entries (held newest first: the last one is written first) to the file. A
// file that cannot be loaded is rebuilt once from g_ErrorReports together with the given
// entries. 0; the folder's failure code; -1 when an element is refused or the file cannot
// be written.
int AppendErrorEntries(const std::wstring& folder, const std::wstring& path, const std::vector<TLogEntry>& entries);

// Reads every report in file order (oldest first). 0; -1 when the file cannot be loaded or
// an element that Total counts is missing (the reports read so far stay).
int LoadErrorEntries(std::vector<TLogEntry>& entries, const std::wstring& path);

// Reads report `position` (0-based) into the entry (absent keys keep its values). 0, or -1
// when there is no such report (the document is then cleared).
int ReadErrorEntry(CEncryptedXmlDocument& doc, int position, TLogEntry& entry);

// Writes g_ErrorReports as text, newest first, one code page 437 byte per character.
// 0, or -1 when the file cannot be written.
int ExportErrorReportsToText(const std::wstring& path);
