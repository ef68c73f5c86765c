/*
 * Reads the leading tokens of a statement to tell whether it removes a whole database, and which
 * one.
 */
#include "engine/script/DatabaseRemoval.h"

#include "engine/text/SqlTokenReader.h"

namespace tw {

std::optional<std::string> DatabaseRemovedBy(std::string_view statement) {
    SqlTokenReader reader(statement);
    const SqlToken first = reader.Next();
    if (first.IsWord("CREATE")) {
        // CREATE without OR REPLACE only makes a database, so nothing is removed.
        if (!reader.Next().IsWord("OR") || !reader.Next().IsWord("REPLACE")) return std::nullopt;
    } else if (!first.IsWord("DROP")) {
        return std::nullopt;
    }
    const SqlToken kind = reader.Next();
    if (!kind.IsWord("DATABASE") && !kind.IsWord("SCHEMA")) return std::nullopt;
    SqlToken name = reader.Next();
    while (name.IsWord("IF") || name.IsWord("NOT") || name.IsWord("EXISTS")) name = reader.Next();
    return name.IsName() ? name.text : std::string();
}

}  // namespace tw
