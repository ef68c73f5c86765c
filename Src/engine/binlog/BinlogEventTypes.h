// The event type numbers of the binary log, and which of them a replay skips or refuses.
#pragma once

constexpr int BINLOG_UNKNOWN_EVENT = 0;
constexpr int BINLOG_START_EVENT_V3 = 1;
constexpr int BINLOG_QUERY_EVENT = 2;
constexpr int BINLOG_STOP_EVENT = 3;
constexpr int BINLOG_ROTATE_EVENT = 4;
constexpr int BINLOG_INTVAR_EVENT = 5;
constexpr int BINLOG_RAND_EVENT = 13;
constexpr int BINLOG_USER_VAR_EVENT = 14;
constexpr int BINLOG_FORMAT_DESCRIPTION_EVENT = 15;
constexpr int BINLOG_XID_EVENT = 16;
constexpr int BINLOG_TABLE_MAP_EVENT = 19;
constexpr int BINLOG_WRITE_ROWS_EVENT_V1 = 23;
constexpr int BINLOG_UPDATE_ROWS_EVENT_V1 = 24;
constexpr int BINLOG_DELETE_ROWS_EVENT_V1 = 25;
constexpr int BINLOG_INCIDENT_EVENT = 26;
constexpr int BINLOG_HEARTBEAT_EVENT = 27;
constexpr int BINLOG_WRITE_ROWS_EVENT_V2 = 30;
constexpr int BINLOG_UPDATE_ROWS_EVENT_V2 = 31;
constexpr int BINLOG_DELETE_ROWS_EVENT_V2 = 32;
constexpr int BINLOG_XA_PREPARE_EVENT = 38;
constexpr int BINLOG_MARIA_ANNOTATE_ROWS_EVENT = 160;
constexpr int BINLOG_MARIA_GTID_EVENT = 162;
constexpr int BINLOG_QUERY_COMPRESSED_EVENT = 165;
constexpr int BINLOG_DELETE_ROWS_COMPRESSED_EVENT = 171;

// The rows events that write, update and delete, of either version.
inline constexpr int kBinlogRowsEvents[] = {BINLOG_WRITE_ROWS_EVENT_V1, BINLOG_UPDATE_ROWS_EVENT_V1,
                                            BINLOG_DELETE_ROWS_EVENT_V1, BINLOG_WRITE_ROWS_EVENT_V2,
                                            BINLOG_UPDATE_ROWS_EVENT_V2, BINLOG_DELETE_ROWS_EVENT_V2};

// Events that carry nothing a replay needs (bookkeeping, GTID lists, annotations): 1 or 0.
int BinlogEventIsSkipped(int type);
// 1 for the events of a LOAD DATA logged as a statement (its file travels in the log).
int BinlogIsLoadDataEvent(int type);
// Why an event cannot be replayed (LOAD DATA, encrypted events, MySQL's
// compressed transactions and partial JSON updates), or null for any other type.
const char* BinlogEventRefusal(int type);
// The plain type of a MariaDB compressed event (query, rows of either version), else 0.
int BinlogPlainType(int type);
// 1 for the rows events of kBinlogRowsEvents.
int BinlogIsRowsEvent(int type);
