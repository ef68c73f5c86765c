// What a copy checks before it changes anything on its destination, since a full copy drops each
// database it replaces before it writes the first row: that the destination is not the source
// itself with the same database (which would be dropped before it is read), that the database
// it writes into is not one of the server's own, that a copy into one database has one source
// database (the destination would be replaced once for each, leaving only the last), and that
// the destination's login may drop and create every database the copy replaces. A failure later than these leaves the
// destination partly replaced, and the run says so (CopyRunners).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"
#include "core/records/SelectionRecords.h"

class CMySQLEngine;

namespace tw {

struct CopyDestination {
    // The selection the copy dumps.
    const TBackupOptions* Selection = nullptr;
    // The one database a copy into a database writes (the server's bytes widened), or empty
    // when the copy keeps the source's names.
    std::wstring IntoDatabase;
    // Whether the run dumps whole databases (not the binary log of a chain it continues).
    bool Full = true;
};

// Why the copy may not go on, as the run's error line says it; nothing when it may. What cannot
// be read (a server that hides its grants, say) refuses nothing.
std::optional<std::wstring> CopyDestinationRefusal(const CopyDestination& copy, CMySQLEngine& source,
                                                   CMySQLEngine& destination);

// 0 when the copy may go on; -1 after an error line that says why it is refused.
int CheckCopyDestination(const CopyDestination& copy, CMySQLEngine& source, CMySQLEngine& destination,
                         TLogEntry& target, std::wstring& errorText);

// Whether both connections reach one server: a lock taken on the source is seen held on the
// destination; without the lock, the server's host name, port and data folder are compared.
bool IsSameServer(CMySQLEngine& source, CMySQLEngine& destination);

}  // namespace tw
