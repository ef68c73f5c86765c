/*
 * Reads a table's rows through one interface in two ways. TextRowStream wraps an unbuffered text
 * result. BinaryRowStream runs a prepared statement that fetches FLOAT columns as binary floats
 * written by AppendFloatText and binds every other column as a string. Both hand out per-row
 * arrays of cell pointers and lengths that the next call to Next overwrites. BinaryRowStream needs
 * a successful Open before Next, and it grows and rebinds a column's buffer when a value outgrows
 * it.
 */
#include "engine/dump/tables/TableRowStream.h"

#include <cstring>

#include "engine/dump/tables/FloatText.h"

namespace tw {
namespace {

// Large enough for the text of any number or time, which the library writes only as far as
// the buffer allows; longer strings are read again whole.
constexpr std::size_t kFirstBufferBytes = 512;

}  // namespace

// mysql_use_result must follow the query directly on this handle, and Opened tells whether a
// result came back.
TextRowStream::TextRowStream(MYSQL* handle) : handle_(handle), rows_(mysql_use_result(handle)) {}

unsigned TextRowStream::Count() const { return rows_ ? mysql_num_fields(rows_.get()) : 0; }

const MYSQL_FIELD* TextRowStream::Fields() const { return rows_ ? mysql_fetch_fields(rows_.get()) : nullptr; }

bool TextRowStream::Next(const char* const*& cells, const unsigned long*& lengths) {
    MYSQL_ROW row = mysql_fetch_row(rows_.get());
    if (!row) return false;
    cells = row;
    lengths = mysql_fetch_lengths(rows_.get());
    return true;
}

// A false from Next alone does not tell the end from an error; the handle's error number does.
bool TextRowStream::Broken() const { return mysql_errno(handle_) != 0; }

int BinaryRowStream::Open(MYSQL* handle, const std::string& query) {
    statement_.reset(mysql_stmt_init(handle));
    if (!statement_) return -1;
    MYSQL_STMT* statement = statement_.get();
    // A statement with parameter markers cannot run without binds, so it is turned away with -1
    // like one that cannot be prepared.
    if (mysql_stmt_prepare(statement, query.data(), static_cast<unsigned long>(query.size())) != 0 ||
        mysql_stmt_param_count(statement) != 0) {
        Release();
        return -1;
    }
    metadata_.reset(mysql_stmt_result_metadata(statement));
    if (!metadata_) {
        Release();
        return -1;
    }
    count_ = mysql_num_fields(metadata_.get());
    fields_ = mysql_fetch_fields(metadata_.get());
    binds_.assign(count_, MYSQL_BIND{});
    // Every string buffer starts at kFirstBufferBytes, and Next catches longer values through the
    // length the fetch reports.
    buffers_.assign(count_, std::string(kFirstBufferBytes, '\0'));
    floats_.assign(count_, 0.0f);
    lengths_.assign(count_, 0);
    nulls_.assign(count_, 0);
    errors_.assign(count_, 0);
    cells_.assign(count_, nullptr);
    cellLengths_.assign(count_, 0);
    for (unsigned i = 0; i < count_; ++i) {
        MYSQL_BIND& bind = binds_[i];
        bind.length = &lengths_[i];
        bind.is_null = &nulls_[i];
        bind.error = &errors_[i];
        if (fields_[i].type == MYSQL_TYPE_FLOAT) {
            bind.buffer_type = MYSQL_TYPE_FLOAT;
            bind.buffer = &floats_[i];
        } else {
            // The library writes every other value as the text protocol would have sent it.
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = buffers_[i].data();
            bind.buffer_length = static_cast<unsigned long>(buffers_[i].size());
        }
    }
    // The result is bound after execute, once the metadata has sized the binds; unlike the -1
    // paths, the statement stays open here.
    if (mysql_stmt_execute(statement) != 0 || mysql_stmt_bind_result(statement, binds_.data()) != 0) return 1;
    return 0;
}

bool BinaryRowStream::FetchWhole(unsigned column) {
    std::string& buffer = buffers_[column];
    // lengths_ holds the full length the fetch reported, so a 2000-byte value over a 512-byte
    // buffer grows that buffer to 2000 before the column is read again.
    buffer.resize(lengths_[column]);
    MYSQL_BIND& bind = binds_[column];
    bind.buffer = buffer.data();
    bind.buffer_length = static_cast<unsigned long>(buffer.size());
    return mysql_stmt_fetch_column(statement_.get(), &bind, column, 0) == 0;
}

bool BinaryRowStream::Next(const char* const*& cells, const unsigned long*& lengths) {
    if (!statement_ || broken_) return false;
    const int fetched = mysql_stmt_fetch(statement_.get());
    if (fetched == MYSQL_NO_DATA) return false;
    // MYSQL_DATA_TRUNCATED is expected, since it marks a value longer than its buffer, handled
    // below. Any other error stops the stream for good.
    if (fetched != 0 && fetched != MYSQL_DATA_TRUNCATED) {
        broken_ = true;
        return false;
    }
    bool rebind = false;
    for (unsigned i = 0; i < count_; ++i) {
        if (nulls_[i]) {
            cells_[i] = nullptr;
            cellLengths_[i] = 0;
            continue;
        }
        std::string& buffer = buffers_[i];
        if (fields_[i].type == MYSQL_TYPE_FLOAT) {
            // The float's text reuses this column's string buffer, which a FLOAT bind does not
            // use.
            buffer.clear();
            AppendFloatText(buffer, floats_[i]);
            cells_[i] = buffer.data();
            cellLengths_[i] = static_cast<unsigned long>(buffer.size());
            continue;
        }
        if (lengths_[i] > buffer.size()) {
            if (!FetchWhole(i)) {
                broken_ = true;
                return false;
            }
            // The grown buffer's new address reaches later rows only once the result is bound
            // again, which happens a single time after the row.
            rebind = true;
        }
        cells_[i] = buffer.data();
        cellLengths_[i] = lengths_[i];
    }
    if (rebind && mysql_stmt_bind_result(statement_.get(), binds_.data()) != 0) {
        broken_ = true;
        return false;
    }
    cells = cells_.data();
    lengths = cellLengths_.data();
    return true;
}

void BinaryRowStream::Release() {
    // The metadata result is freed before the statement it came from.
    metadata_.reset();
    statement_.reset();
}

}  // namespace tw
