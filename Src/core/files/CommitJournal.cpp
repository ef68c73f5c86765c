#include "core/files/CommitJournal.h"

namespace tw {

namespace {

constexpr char kReplaced = 'R';
constexpr char kCreated = 'C';
// The forms of earlier versions, without the identity of the file put in place.
constexpr char kExistedBefore = 'E';
constexpr char kNewBefore = 'N';

std::optional<CommitJournalRecord> ParseRecord(const std::string& text) {
    if (text.size() < 2) return std::nullopt;
    CommitJournalRecord record;
    switch (text[0]) {
        case kExistedBefore:
        case kNewBefore:
            record.Existed = text[0] == kExistedBefore;
            record.Target = text.substr(1);
            return record.Target.is_absolute() ? std::optional(record) : std::nullopt;
        case kReplaced:
        case kCreated:
            break;
        default:
            return std::nullopt;
    }
    record.Existed = text[0] == kReplaced;
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return std::nullopt;
    record.Placed = FileIdentity::FromText(text.substr(1, space - 1));
    record.Target = text.substr(space + 1);
    if (!record.Placed || !record.Target.is_absolute()) return std::nullopt;
    return record;
}

}  // namespace

bool IsCommitMark(const std::string& mark) {
    return mark.size() >= 16 && mark.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string CommitJournalHead(const std::string& mark) { return mark + '\0'; }

std::string CommitJournalRecordText(const CommitJournalRecord& record) {
    // A record without the identity of the file put there has the form of earlier versions: an
    // 'R' or 'C' record without one is no record to the reader, and would make the journal unreadable.
    if (!record.Placed) return (record.Existed ? kExistedBefore : kNewBefore) + record.Target.string() + '\0';
    return (record.Existed ? kReplaced : kCreated) + record.Placed->ToText() + ' ' + record.Target.string() + '\0';
}

std::optional<CommitJournalContent> ParseCommitJournal(const std::string& bytes) {
    const std::size_t markEnd = bytes.find('\0');
    if (markEnd == std::string::npos) return std::nullopt;
    CommitJournalContent content;
    content.Mark = bytes.substr(0, markEnd);
    if (!IsCommitMark(content.Mark)) return std::nullopt;
    for (std::size_t from = markEnd + 1, end = bytes.find('\0', from); end != std::string::npos;
         from = end + 1, end = bytes.find('\0', from)) {
        std::optional<CommitJournalRecord> record = ParseRecord(bytes.substr(from, end - from));
        if (!record) return std::nullopt;
        content.Records.push_back(std::move(*record));
    }
    return content;
}

}  // namespace tw
