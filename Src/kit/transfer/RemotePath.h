// URL text of remote paths for curl: each level percent-encoded, "/" kept between levels.
#pragma once

#include <string>

namespace tw {

// "a b/c" -> "a%20b/c"; empty levels are dropped, a leading "/" with them; a trailing "/" is
// kept.
std::string EscapeRemotePath(const std::string& path);
// Whether the path names a folder of the server's own tree ("/tmp/up") rather than one inside
// the login's folder ("up").
inline bool IsAbsoluteRemotePath(const std::string& path) { return !path.empty() && path.front() == '/'; }
// The host part of a URL: an IPv6 literal gets its brackets.
std::string UrlHost(const std::string& host);

}  // namespace tw
