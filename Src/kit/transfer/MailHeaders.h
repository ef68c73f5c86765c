// The header texts of a mail: addresses and names checked before they reach an SMTP command
// or a header, non-ASCII text as RFC 2047 encoded words, attachment names as RFC 2231
// parameters, and the date.
#pragma once

#include <ctime>
#include <string>

namespace tw {

// An address may not hold CR, LF, angle brackets, spaces or controls and needs one "@" that is
// neither first nor last.
bool IsValidMailAddress(const std::string& address);
// Header text (a name, the subject) may not hold CR or LF, and a name no angle brackets.
bool IsSafeHeaderText(const std::string& text);
bool IsSafeDisplayName(const std::string& name);

// UTF-8 text as it goes into a header: unchanged when it is printable ASCII, else as
// "=?UTF-8?B?...?=" words of whole characters.
std::string EncodeHeaderText(const std::string& utf8);
// "Name <address>" (the name quoted or encoded as needed), or "<address>" without a name.
std::string FormatMailbox(const std::string& name, const std::string& address);
// The Content-Disposition header of an attachment named so (UTF-8). A name of printable ASCII
// without quotes or backslashes goes in quotes as it is; any other (a line break, a quote,
// non-ASCII) is percent-encoded as an RFC 2231 parameter, continued over folded lines when long,
// so that no byte of it can end the header or start another.
std::string AttachmentDisposition(const std::string& utf8Name);
// RFC 5322 date, for example "Mon, 14 Dec 2026 05:42:36 +0000".
std::string MailDate(std::time_t when);

}  // namespace tw
