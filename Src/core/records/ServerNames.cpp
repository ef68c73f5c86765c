/*
 * Decides whether a server takes two names for one: equal names always match, and names that
 * differ only in ASCII case match when FoldsHere finds the kind caseless, the first name one of
 * the server's own schemas, or the setting folded. Narrow and wide names follow the same rule
 * through two overloads.
 */
#include "core/records/ServerNames.h"

#include "core/records/SelectionRecords.h"
#include "core/text/NoCase.h"

namespace tw {
namespace {

// Only 'A' to 'Z' are lowered before comparing, so a name with any other letter never counts as an
// own schema; the size check skips names of another length.
template <typename Char>
bool IsOwnSchemaName(std::basic_string_view<Char> name) {
    for (const std::string_view own : {"information_schema", "mysql", "performance_schema"}) {
        if (name.size() != own.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < own.size(); ++i) {
            Char c = name[i];
            if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - 'A' + 'a');
            same = c == static_cast<Char>(own[i]);
        }
        if (same) return true;
    }
    return false;
}

bool NeverHasCase(NameKind kind) {
    return kind == NameKind::Routine || kind == NameKind::Event || kind == NameKind::Column;
}

// Whether names of that kind fold on this server; `a` is one of the two names, which can only
// be equal without case when it is a schema of the server's own as well.
template <typename Char>
bool FoldsHere(std::basic_string_view<Char> a, NameKind kind, NameCase names) {
    if (NeverHasCase(kind)) return true;
    if (kind == NameKind::Database && IsOwnSchemaName(a)) return true;
    return names == NameCase::Folded;
}

}  // namespace

NameCase NameCaseOfSetting(std::string_view value) {
    if (value == "0") return NameCase::Exact;
    if (value == "1" || value == "2") return NameCase::Folded;
    return NameCase::Unknown;
}

NameKind NameKindOfObject(int objectKind) {
    switch (objectKind) {
        case OBJECT_KIND_TABLE:
            return NameKind::Table;
        case OBJECT_KIND_VIEW:
            return NameKind::View;
        case OBJECT_KIND_TRIGGER:
            return NameKind::Trigger;
        case OBJECT_KIND_PROCEDURE:
        // Procedures and functions share the Routine kind, so both compare without case.
        case OBJECT_KIND_FUNCTION:
            return NameKind::Routine;
        case OBJECT_KIND_EVENT:
            return NameKind::Event;
        default:
            return NameKind::Database;
    }
}

bool SameServerName(std::string_view a, std::string_view b, NameKind kind, NameCase names) {
    // Equal names match whatever the kind or the setting, even under NameCase::Unknown.
    if (a == b) return true;
    return FoldsHere(a, kind, names) && EqualsNoCaseNarrow(a, b);
}

bool SameServerName(std::wstring_view a, std::wstring_view b, NameKind kind, NameCase names) {
    if (a == b) return true;
    return FoldsHere(a, kind, names) && EqualsAsciiNoCase(a, b);
}

}  // namespace tw
