// SQL text into statements, and statements into what they touch. The splitter reads a script as
// the stock client does (see ScriptScanner): the delimiter ends a statement wherever it stands
// outside literals, quoted names and comments, so that each statement goes to the server alone;
// "DELIMITER" lines and the client's other commands are followed and never sent. Text may come
// in pieces; the unfinished statement is carried from one piece to the next. The classifier
// records every database and object that statements create, use, change or drop in a catalogue
// that knows about open transactions.
//
// SQL is bytes here: statements keep the bytes of the text they came from, carriage returns,
// line feeds and NUL bytes included, so that comments and multi-line literals (inside routine
// bodies too) reach the server as they were written.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/SelectionRecords.h"
#include "engine/script/AnalyzeCallBackBase.h"
#include "engine/script/ScriptCatalogue.h"
#include "engine/script/ScriptScanner.h"
#include "engine/script/StatementClassifier.h"

// The kinds that ClassifyStatement adds to the object kinds 0 to 5.
constexpr int SQL_KIND_DATABASE = -1;
constexpr int SQL_KIND_OTHER = -2;

class CSqlScriptParser {
public:
    CSqlScriptParser() = default;
    // CurrentDatabase points into the catalogue lists, which a copy would not share.
    CSqlScriptParser(const CSqlScriptParser&) = delete;
    CSqlScriptParser& operator=(const CSqlScriptParser&) = delete;
    CSqlScriptParser(CSqlScriptParser&&) = default;
    CSqlScriptParser& operator=(CSqlScriptParser&&) = default;

    // ---- splitting ----

    // Splits one piece of text and appends the statements it completes. Returns the number of
    // statements held afterwards, an unterminated tail included (and those a receiver took
    // out during the call), or -1 when the receiver stopped it or memory ran out.
    int SplitText(CAnalyzeCallBackBase* receiver, std::string_view text);

    // Moves every complete statement into `out` (the last one with its ends trimmed); returns
    // the number held before, the unterminated tail included, which stays held.
    int TakeStatements(std::vector<std::string>& out);

    // Returns the unterminated tail (empty when there is none), then starts a new text: no
    // statements, delimiter ";". The catalogue is kept.
    std::string Reset();

    // Ends a whole text: its last line ends there as if a line feed followed, and what is
    // still without its delimiter then becomes the last statement (its ends trimmed), as the
    // stock client runs it; a last line that is only blanks or a comment is no statement.
    // Returns the number of statements held, or -1 when memory ran out.
    int FinishText();

    // ---- script files ----

    // Reads a file into the splitter, whole when it is not larger than `chunk` (or `chunk`
    // < 1), else in views, and ends the text (FinishText): a last statement without its
    // delimiter is held as a complete one. Returns the number of statements held at the end,
    // -1 when the file cannot be opened or read or is empty, -2 when the receiver stopped it.
    int ReadAndSplitFile(const std::wstring& path, CAnalyzeCallBackBase* receiver, int chunk);

    // Reads a file and records every statement in the catalogue. Returns 0 when all were
    // recorded, 1 when the file holds no statement or one cannot be placed, 2 when the
    // receiver stopped it, -1 when the file cannot be opened or read, is empty, or memory ran
    // out.
    int AnalyzeFile(const std::wstring& path, CAnalyzeCallBackBase* receiver, int chunk);

    // ---- classifying ----

    // Tells what a statement touches and records it. `kind` is SQL_KIND_DATABASE, an object
    // kind 0 to 5 or SQL_KIND_OTHER; the names are the server's bytes, unquoted. Returns 0, or
    // 1 (kind SQL_KIND_OTHER, empty names, catalogue unchanged) when no database is known for
    // the object or a CREATE statement makes none of the six kinds.
    int ClassifyStatement(int& kind, std::string& objectName, std::string_view statement, std::string& databaseName);
    // ClassifyStatement for its effect on the catalogue only.
    int CatalogueStatement(std::string_view statement);

    void ClearCatalogue();
    // The committed catalogue as selection records; names are widened by the code page 437
    // rule, as every name the engine shows.
    void ExportCatalogue(std::vector<TDatabaseItem>& out) const;

    // The database of the last USE as it names it, or null when there is none. The catalogue
    // holds names as one where the server of Reading takes them for one (names that differ in
    // case only, at lower_case_table_names 1 or 2), and apart where it tells them apart or
    // is not known.
    const std::string* CurrentDatabaseName() const { return CurrentDatabase ? &CurrentDatabaseAsNamed : nullptr; }

    // ---- split state ----
    std::vector<std::string> Statements;  // without their delimiters; the last may be a tail
    std::vector<std::string> Delimiters;  // parallel; empty marks the unterminated tail
    int AtStatementStart = 1;             // 1 while nothing of a statement is kept
    std::string Delimiter = ";";

    // How the server reads literals now, which a caller that runs the statements brings up to
    // date from the server's status after them (QuotingOfServerStatus), as the stock client
    // does. Before a backslash inside a literal the splitter asks a receiver to run the
    // statements it completed since it last asked (SCRIPT_PROGRESS_READING). Reset keeps it.
    tw::ScriptQuoting Quoting;
    // The character set the script is read in at its start (the connection's; empty: one byte
    // per character), until a charset command of the client names another. Reset keeps it.
    std::string ClientCharset;

    // How the server reads the statements classified: a restore keeps it to its session's
    // sql_mode and its server's version, and the catalogue compares names as that server does.
    // By default every executable comment counts and names are kept apart.
    tw::SqlReading Reading;

    // ---- catalogue state ----
    std::list<TScriptDatabaseNode> Catalogue;
    std::list<TScriptDatabaseNode> PendingCatalogue;
    int TransactionMode = 0;  // 0 none, 1 open, 2 applying COMMIT, 3 applying ROLLBACK
    TScriptDatabaseNode* CurrentDatabase = nullptr;
    std::string CurrentDatabaseAsNamed;

private:
    // Splits one piece of text; `last` when it ends the text, so that its last line is read
    // although no line feed ends it, and what is still without its delimiter is completed.
    int SplitPiece(CAnalyzeCallBackBase* receiver, std::string_view text, bool last = false);
    // Reads one line (ending in its line feed, or the last of a text) with `state`; false when
    // the receiver stopped it or a statement cannot be placed in the catalogue.
    // `inText` when the line lies in the piece's text (not joined to the end of the piece before).
    bool SplitLine(CAnalyzeCallBackBase* receiver, tw::ScriptScanState& state, std::string_view line, bool inText,
                   int& count);
    // What the unfinished statement keeps of a line; KeptBytes is all it kept (valid until the
    // next change).
    void KeepBytes(std::string_view bytes, bool inText);
    std::string_view KeptBytes();
    void FlushKept();
    void ClearKept();
    // A statement the scan completed: a command of the client when its whole text is one (then
    // followed, not kept), else held or catalogued, counted and reported. False to stop.
    bool EndStatement(CAnalyzeCallBackBase* receiver, tw::ScriptScanState& state, std::string_view statement,
                      int& count);
    // FinishText at the end of a file read with the last SplitPiece result `count`: that count
    // with the held statements as FinishText left them, or -1.
    int Finish(int count);
    // A complete statement: held, or recorded in the catalogue at once while a file is analysed
    // in views. False when it cannot be placed in the catalogue.
    bool CompleteStatement(std::string_view statement, const std::string& delimiter);
    int RecordHeldStatements(CAnalyzeCallBackBase* receiver);

    // Classifier steps (StatementClassifier.cpp).
    int ClassifyDatabaseStatement(int row, const std::string& name, int& kind, std::string& objectName,
                                  std::string& databaseName);
    int ClassifyObjectStatement(int row, int objectKind, const tw::ScriptObjectName& name, int& kind,
                                std::string& objectName, std::string& databaseName);

    // Catalogue operations (ScriptCatalogue.cpp).
    TScriptDatabaseNode* FindDatabaseNode(std::string_view name);
    TScriptDatabaseNode* AddDatabaseNode(std::string_view name);
    TScriptDatabaseNode* FindOrAddDatabaseNode(std::string_view name);
    TScriptObjectEntry* FindTableOrView(TScriptDatabaseNode& node, std::string_view name);
    TScriptObjectEntry* FindObjectEntry(TScriptDatabaseNode& node, std::string_view name, int kind);
    TScriptObjectEntry* AddObjectEntry(TScriptDatabaseNode& node, std::string_view name, int kind);
    void CommitCatalogue();
    void RollbackCatalogue();

    // The scan between two pieces of text (its delimiter is Delimiter).
    tw::ScriptScanState scan_;
    // The bytes the scan stops at, kept from line to line.
    tw::ScanStops stops_;
    // While a piece is split: the bytes the unfinished statement kept from earlier lines, and the
    // last line of the piece before it, which no line feed has ended yet. Between pieces they are
    // the unterminated tail, held as the last statement; keptSize_ and heldSize_ tell it apart.
    std::string kept_;
    std::string unscanned_;
    // What the statement kept of the piece's text since kept_ was last written: one run of the
    // text's bytes, copied into kept_ only when other bytes join it or the piece ends, so that a
    // statement of many lines that lies whole in the piece is read where it lies.
    const char* runFrom_ = nullptr;
    const char* runTo_ = nullptr;
    size_t keptSize_ = 0;
    size_t heldSize_ = std::string::npos;
    // Statements completed since the splitter last asked for the quoting.
    int unread_ = 0;
    int atTextStart_ = 1;  // nothing of the current text seen yet (a byte-order mark may come)
    // While a file is analysed in views, complete statements go to the catalogue as they come
    // instead of being held; those that could not be placed are counted.
    int cataloguing_ = 0;
    size_t catalogued_ = 0;
    int unplaced_ = 0;
    // While a file is analysed in views: an unfinished statement that begins at a line start after
    // the start of a view, or the view's unfinished last line, is not kept but read again at the
    // start of the next view, and heldBack_ says how many bytes at the end of the view that is.
    int holdBackTail_ = 0;
    size_t heldBack_ = 0;
    // The next view begins where that unfinished statement began, and its bytes up to resumeAt_
    // were scanned already: the scan goes on from there with resumeState_, and what the statement
    // kept is the run from resumeKeptFrom_ (npos: nothing) to resumeAt_. npos: no such view.
    size_t resumeAt_ = std::string::npos;
    size_t resumeKeptFrom_ = std::string::npos;
    tw::ScriptScanState resumeState_;
};
