#include "engine/text/SqlComments.h"

namespace tw {

std::size_t StripDashComments(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    // "--" opens a comment only before a blank or a control character (or the end).
    const bool dashes =
        rest.starts_with("--") && (rest.size() == 2 || static_cast<unsigned char>(rest[2]) <= ' ' || rest[2] == '\x7f');
    if (!dashes && !rest.starts_with("#")) return at;
    const std::size_t end = text.find('\n', at);
    return end == std::string_view::npos ? text.size() : end + 1;
}

}  // namespace tw
