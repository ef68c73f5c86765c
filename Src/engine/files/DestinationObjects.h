// What a restore of chosen objects asks the destination about its own objects whose bodies or
// keys run when the file's statements do (see RestoreChoice::TargetObjects), each asked as
// DestinationDefinitions asks: the restore's own session first, then a second one.
// - The triggers on a table: from information_schema.TRIGGERS, which shows a login the
//   triggers of the tables it has rights on; each with the sql_mode it was made under.
// - A stored function: SHOW CREATE FUNCTION. One that the server says is not there may also be
//   one this login may not see; one shown without its body cannot be judged.
// - The tables whose foreign keys reference a table: from information_schema.INNODB_SYS_FOREIGN,
//   which shows every table of the server but only to a login with the PROCESS right. The
//   catalogues a login without it may read (REFERENTIAL_CONSTRAINTS, KEY_COLUMN_USAGE) leave out
//   the tables it has no rights on, whose rows a cascade changes all the same: they never stand
//   for "none".
// - Whether the rows events of a BINLOG statement fire triggers: the server's
//   slave_run_triggers_for_rbr.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/files/DestinationDefinitions.h"
#include "engine/script/RestoreChoice.h"

namespace tw {

// The questions about the destination's objects, asked through `definitions`, which outlives
// what they are given to.
RestoreChoice::TargetObjects DestinationObjects(DestinationDefinitions& definitions);

// `bytes` as a literal that a session reads back as the same bytes: quotes doubled, and
// backslashes too where they escape; nothing when a byte above 0x7F stands before a backslash,
// which the session's character set may read as one character with it.
std::optional<std::string> SessionLiteral(std::string_view bytes, bool noBackslashEscapes);

}  // namespace tw
