/*
 * Classifies binary-log event type numbers for a replay: which are skipped, which are refused and
 * why, which are rows events, and which plain type lies behind a MariaDB compressed event. Each
 * function looks only at the type it is given and keeps no state, so callers may ask in any order.
 */
#include "engine/binlog/BinlogEventTypes.h"

#include <algorithm>
#include <iterator>

int BinlogEventIsSkipped(int type) {
    switch (type) {
        case BINLOG_UNKNOWN_EVENT:
        case BINLOG_STOP_EVENT:
        case BINLOG_HEARTBEAT_EVENT:
        case 28:  // ignorable
        case 29:  // rows query (MySQL's annotation)
        case 33:  // MySQL GTID
        case 34:  // anonymous GTID
        case 35:  // previous GTIDs
        case 36:  // transaction context
        case 37:  // view change
        case 41:  // heartbeat v2
        case BINLOG_MARIA_ANNOTATE_ROWS_EVENT:
        case 161:  // binlog checkpoint
        case 163:  // GTID list
            return 1;
        default:
            return 0;
    }
}

int BinlogIsLoadDataEvent(int type) {
    switch (type) {
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 17:
        case 18:
            return 1;
        default:
            return 0;
    }
}

// LOAD DATA is tested first, so its message is the one returned for every load-data type. Each
// message is a string literal that lives for the whole program.
const char* BinlogEventRefusal(int type) {
    if (BinlogIsLoadDataEvent(type))
        return "LOAD DATA cannot be replayed from the binary log: the data file is not in the backup";
    switch (type) {
        case 20:
        case 21:
        case 22:
            return "rows events of a pre-release server format are not supported";
        case 39:
            return "partial JSON updates (binlog_row_value_options) are not supported";
        case 40:
            return "compressed transactions (binlog_transaction_compression) are not supported";
        case 164:
            return "encrypted binary logs are not supported";
        default:
            return nullptr;
    }
}

int BinlogIsRowsEvent(int type) {
    // A linear search over the six rows types of both versions.
    return std::find(std::begin(kBinlogRowsEvents), std::end(kBinlogRowsEvents), type) != std::end(kBinlogRowsEvents)
               ? 1
               : 0;
}

int BinlogPlainType(int type) {
    // MariaDB numbers its compressed events as the query event, then the rows events in order.
    static_assert(std::size(kBinlogRowsEvents) == BINLOG_DELETE_ROWS_COMPRESSED_EVENT - BINLOG_QUERY_COMPRESSED_EVENT);
    // A result of 0 is the unknown type, so a caller can tell that the event is not compressed.
    if (type < BINLOG_QUERY_COMPRESSED_EVENT || type > BINLOG_DELETE_ROWS_COMPRESSED_EVENT) return 0;
    if (type == BINLOG_QUERY_COMPRESSED_EVENT) return BINLOG_QUERY_EVENT;
    // The compressed rows types follow the compressed query type in the table's order. For
    // example, 166 gives index 0, the V1 write rows event, and 171 gives index 5, the V2 delete
    // rows event.
    return kBinlogRowsEvents[type - BINLOG_QUERY_COMPRESSED_EVENT - 1];
}
