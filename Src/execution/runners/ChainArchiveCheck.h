// Whether the archive that keeps a backup chain can take the chain's next fragment: read whole
// with the task's settings and password, as a restore would read it. A fragment added to an
// archive that cannot be read (cut, overwritten, emptied, under another password) could never be
// restored, and every later run would fail on it; the run begins a new chain instead.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/records/BackupFileRecords.h"
#include "engine/files/BackupFileHeader.h"
#include "kit/text/StopCheck.h"

namespace tw {

enum class ChainArchiveState {
    Whole,          // every entry reads whole with its checksum and ends as a backup file ends
    Damaged,        // Reason says what is wrong
    OtherPassword,  // its entries refuse the task's password: it was written under another one
    Unreadable,     // the system would not let it be opened or read (Reason: the system's): what
                    // it holds may be whole, and may read again later
    Stopped,        // a stop came during the check: nothing is known
};

struct ChainArchiveCheck {
    ChainArchiveState State = ChainArchiveState::Whole;
    std::wstring Reason;
};

// Why a backup file of the archive, written by `writer` (nothing: its header does not say), is
// not one of the chain's; empty when it is.
using ChainEntryJudge = std::function<std::wstring(const std::optional<BackupFileWriter>& writer)>;

// Opens the archive (ZIP or tar.gz as `settings` say, with their password), reads every entry
// whole with its checksum, checks that every backup file in it ends with its completion line,
// that each is one of the chain's as `judge` says (when given), and that it holds `continued`,
// the file the next fragment continues (when it is given).
ChainArchiveCheck CheckChainArchive(const std::wstring& archive, const TCompress& settings,
                                    const std::wstring& continued, const StopCheck& stop,
                                    const ChainEntryJudge& judge = {});

}  // namespace tw
