/*
 * Converts between wide text and paths by way of UTF-8, the byte form that path.native() holds
 * here.
 */
#include "platform/PathText.h"

#include "platform/TextCodec.h"

namespace tw {

std::filesystem::path WideToPath(std::wstring_view text) { return std::filesystem::path(WideToUtf8(text)); }

std::wstring PathToWide(const std::filesystem::path& path) { return Utf8ToWide(path.native()); }

}  // namespace tw
