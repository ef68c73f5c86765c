// Paths in one-line status texts: a long path keeps its head and its file name.
#pragma once

#include <string>

// The path whole when it has at most 72 characters; else everything up to and including its
// second "/", "...", and everything from its last "/" on ("/home/u/.../shop.sql"), or, when
// that does not fit or the path has no such parts, its first 69 characters and "...".
std::wstring ShortenPathForDisplay(const std::wstring& path);
