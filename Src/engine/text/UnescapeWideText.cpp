/*
 * Delegates to UnescapeText, whose result replaces the contents of out.
 */
#include "engine/text/UnescapeWideText.h"

#include "core/text/TextHelpers.h"

void UnescapeWideText(std::wstring_view escaped, std::wstring& out) { out = UnescapeText(escaped); }
