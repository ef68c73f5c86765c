// Feeds the reader of a backup run's commit journal with the fuzzer's bytes, as a run finds the
// journal a killed run left. The reader refuses the journal or reads every record that a NUL
// ends (a record cut short by the kill belongs to a name that never changed); what it reads,
// written again as the commit writes it, reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/CommitJournal.h"

namespace {

bool SameRecord(const tw::CommitJournalRecord& a, const tw::CommitJournalRecord& b) {
    if (a.Existed != b.Existed || a.Target != b.Target || a.Placed.has_value() != b.Placed.has_value()) return false;
    if (!a.Placed) return true;
    const tw::FileIdentity& x = *a.Placed;
    const tw::FileIdentity& y = *b.Placed;
    return x.Device == y.Device && x.Inode == y.Inode && x.Size == y.Size && x.ModifiedSeconds == y.ModifiedSeconds &&
           x.ModifiedNanoseconds == y.ModifiedNanoseconds && x.ContentMark == y.ContentMark;
}

bool SameContent(const tw::CommitJournalContent& a, const tw::CommitJournalContent& b) {
    if (a.Mark != b.Mark || a.Records.size() != b.Records.size()) return false;
    for (std::size_t i = 0; i < a.Records.size(); ++i)
        if (!SameRecord(a.Records[i], b.Records[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<tw::CommitJournalContent> content = tw::ParseCommitJournal(bytes);
    if (!content) return 0;
    if (!tw::IsCommitMark(content->Mark)) __builtin_trap();
    // Read whole: one record for every NUL after the mark's.
    std::size_t ended = 0;
    for (const char byte : bytes) ended += byte == '\0' ? 1 : 0;
    if (content->Records.size() + 1 != ended) __builtin_trap();
    std::string written = tw::CommitJournalHead(content->Mark);
    for (const tw::CommitJournalRecord& record : content->Records) written += tw::CommitJournalRecordText(record);
    const std::optional<tw::CommitJournalContent> again = tw::ParseCommitJournal(written);
    if (!again || !SameContent(*again, *content)) __builtin_trap();
    return 0;
}
