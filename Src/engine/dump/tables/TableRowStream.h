// The rows of a table's row query, one at a time, each value as the text the server gives for
// it. The text protocol serves every table; a table with FLOAT columns is read through a
// prepared statement instead, whose binary FLOAT values are written exactly (the text protocol
// rounds them to six digits) while the library gives every other value the text protocol's text.
#pragma once

#include <mysql.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/connection/MySQLResult.h"

namespace tw {

class TableRowStream {
public:
    virtual ~TableRowStream() = default;

    virtual unsigned Count() const = 0;
    virtual const MYSQL_FIELD* Fields() const = 0;
    // The next row (a null cell is SQL NULL): false at the end of the rows or when reading
    // failed, which Broken then tells.
    virtual bool Next(const char* const*& cells, const unsigned long*& lengths) = 0;
    virtual bool Broken() const = 0;
    // Lets go of the stream; what the server still sends is read first unless the connection
    // was ended.
    virtual void Release() = 0;
};

class TextRowStream final : public TableRowStream {
public:
    // The result of the query just run on `handle`, read unbuffered.
    explicit TextRowStream(MYSQL* handle);

    bool Opened() const { return rows_ != nullptr; }
    unsigned Count() const override;
    const MYSQL_FIELD* Fields() const override;
    bool Next(const char* const*& cells, const unsigned long*& lengths) override;
    bool Broken() const override;
    void Release() override { rows_.reset(); }

private:
    MYSQL* handle_;
    MySqlResult rows_;
};

class BinaryRowStream final : public TableRowStream {
public:
    // 0 when the query runs; -1 when it cannot be prepared as a plain query (the text protocol
    // may run it), 1 when the server refused to run it.
    int Open(MYSQL* handle, const std::string& query);

    unsigned Count() const override { return count_; }
    const MYSQL_FIELD* Fields() const override { return fields_; }
    bool Next(const char* const*& cells, const unsigned long*& lengths) override;
    bool Broken() const override { return broken_; }
    void Release() override;

private:
    struct StatementClose {
        void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
    };
    // The whole of a value longer than its buffer, read into a larger one.
    bool FetchWhole(unsigned column);

    std::unique_ptr<MYSQL_STMT, StatementClose> statement_;
    MySqlResult metadata_;
    const MYSQL_FIELD* fields_ = nullptr;
    unsigned count_ = 0;
    bool broken_ = false;
    std::vector<MYSQL_BIND> binds_;
    std::vector<std::string> buffers_;
    std::vector<float> floats_;
    std::vector<unsigned long> lengths_;
    std::vector<my_bool> nulls_;
    std::vector<my_bool> errors_;
    std::vector<const char*> cells_;
    std::vector<unsigned long> cellLengths_;
};

}  // namespace tw
