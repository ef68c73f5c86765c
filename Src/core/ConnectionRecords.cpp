/*
 * Maps the two named charset choices to their stored forms, ignoring ASCII case.
 */
#include "core/ConnectionRecords.h"

#include "core/NoCase.h"

void TConnection::NormalizeCharset() {
    if (tw::EqualsAsciiNoCase(Charset, L"Automatically detect")) {
        Charset.clear();
    } else if (tw::EqualsAsciiNoCase(Charset, L"Do not detect")) {
        Charset = L"\r\r";
    }
}
