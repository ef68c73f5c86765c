// Feeds the BINLOG statement editor of a restore with statements made from the fuzzer's
// bytes. The events are framed as for the decoder's target (a two-byte length, then that many
// bytes, the header's size field set to the length); a length with its top bit set ends a
// statement after that event. The last byte chooses the restore: a choice of tables (bit 2)
// and a forged names comment before the events (bit 4). Whatever the editor keeps of a
// statement for a choice of tables must name no table left out when it is read again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/binlog/BinlogStatementEditor.h"

namespace {

bool Chosen(const tw::BinlogTableName& table) { return table.Table.size() % 2 == 0; }

void EditOne(tw::BinlogStatementEditor& editor, const std::string& events, uint8_t mode) {
    const tw::BinlogStatementEditor::TableFilter filter =
        (mode & 2) ? Chosen : tw::BinlogStatementEditor::TableFilter();
    std::string statement = tw::BuildBinlogStatement((mode & 4) ? "/* `db`.`t` */" : "", events);
    const auto outcome = editor.Edit(statement, filter);
    if (outcome != tw::BinlogStatementEditor::Outcome::Changed) return;
    tw::BinlogStatementParts parts;
    if (!tw::ReadBinlogStatement(statement, parts)) __builtin_trap();
    const auto tables = editor.Tables(parts.Base64);
    if (!tables || !filter) return;
    for (const tw::BinlogTableName& table : *tables)
        if (!Chosen(table)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[size - 1];
    --size;
    tw::BinlogStatementEditor editor;
    std::string events;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t framed = static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8);
        at += 2;
        const size_t length = framed & 0x7FFF;
        const size_t take = length < size - at ? length : size - at;
        std::string event(reinterpret_cast<const char*>(data + at), take);
        at += take;
        if (event.size() >= 13) {
            for (size_t i = 0; i < 4; ++i) event[9 + i] = static_cast<char>((event.size() >> (8 * i)) & 0xFF);
        }
        events += event;
        if (framed & 0x8000) {
            EditOne(editor, events, mode);
            events.clear();
        }
    }
    if (!events.empty()) EditOne(editor, events, mode);
    return 0;
}
