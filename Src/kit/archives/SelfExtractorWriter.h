// A self-extracting archive is the extractor program followed by a ZIP whose offsets count
// from the start of the whole file, so that ZIP readers (and the extractor reading itself)
// still open it.
#pragma once

#include <filesystem>
#include <string>

namespace tw {

// Writes `extractor` followed by `zipPath` into `outPath` (made executable), moving every
// offset of the ZIP's central directory by the extractor's size. false with *error set when a
// file cannot be read or written or the ZIP is not one; a write that failed sets errno to the
// system's reason (0 when it gave none). `shownAs` (when given) is the name the errors give the
// written file: the one it will take, when `outPath` is a temporary file.
bool WriteSelfExtractor(const std::filesystem::path& extractor, const std::filesystem::path& zipPath,
                        const std::filesystem::path& outPath, std::string* error,
                        const std::filesystem::path& shownAs = {});

}  // namespace tw
