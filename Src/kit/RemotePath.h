// URL text of remote paths for curl: each level percent-encoded, "/" kept between levels.
#pragma once

#include <string>

namespace tw {

// "a b/c" -> "a%20b/c"; empty levels are dropped, a trailing "/" is kept.
std::string EscapeRemotePath(const std::string& path);
// The host part of a URL: an IPv6 literal gets its brackets.
std::string UrlHost(const std::string& host);

}  // namespace tw
