// The checks and conversions of the mail settings' sender and recipient fields, apart from any
// window: the texts the dialog shows are the addresses separated by ";".
#pragma once

#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"
#include "ui/dialogs/options/OptionValidators.h"

// Refuses a list whose pieces are not plain addresses; "what", "field" and "note" fill the
// warning, `id` is the control to focus. CR, LF, "<" and ">" are refused anywhere, also in a
// piece that is otherwise passed unexamined, since they would reach the mail headers.
TCheckResult CheckAddressList(const std::wstring& text, const std::wstring& what, const std::wstring& field,
                              const std::wstring& note, int id);
// The sender: one address, a single ";" at its end allowed.
TCheckResult CheckFromAddress(const std::wstring& text, int id);

// Each recipient's address followed by ";".
std::wstring RecipientText(const std::vector<TMailRecipient>& recipients);
// Blanks cut at both ends and a ";" appended to a text that does not end with one.
std::wstring NormaliseRecipientText(const std::wstring& text);
// One recipient per piece that is not empty, the piece kept as it stands; the name is the
// piece up to its first "@".
std::vector<TMailRecipient> RecipientsFromText(const std::wstring& text);
// The part of an address before its first "@", or the whole address.
std::wstring NameBeforeAt(const std::wstring& address);
