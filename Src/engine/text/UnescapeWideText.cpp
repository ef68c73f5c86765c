#include "engine/text/UnescapeWideText.h"

#include "core/TextHelpers.h"

void UnescapeWideText(std::wstring_view escaped, std::wstring& out) { out = UnescapeText(escaped); }
