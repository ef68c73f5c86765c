/*
 * Maps the connection dialog's two detection choices in Charset onto stored values.
 */
#include "core/records/ConnectionRecords.h"

#include "core/text/NoCase.h"

void TConnection::NormalizeCharset() {
    if (tw::EqualsAsciiNoCase(Charset, L"Automatically detect")) {
        Charset.clear();
    } else if (tw::EqualsAsciiNoCase(Charset, L"Do not detect")) {
        Charset = L"\r\r";
    }
}
