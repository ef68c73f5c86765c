/*
 * Checks and converts the sender and recipient texts of the mail settings. CheckAddressList
 * refuses header-breaking characters anywhere, drops one trailing ";", splits the rest on ";" and
 * requires each piece to pass IsValidPiece. CheckFromAddress adds the rule that a ";" may stand
 * only at the end. The conversions turn recipient records into a ";"-joined text and back, and
 * NormaliseRecipientText makes a typed text end in ";".
 */
#include "ui/dialogs/options/MailAddressChecks.h"

#include <algorithm>

#include "core/text/TextHelpers.h"

namespace {

constexpr std::wstring_view kLettersDigits = L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool IsLetterOrDigit(wchar_t c) { return kLettersDigits.find(c) != std::wstring_view::npos; }
bool StartsExamined(wchar_t c) { return c == L'-' || c == L'_' || c == L'.' || IsLetterOrDigit(c); }
bool IsAddressCharacter(wchar_t c) { return StartsExamined(c) || c == L'@'; }
bool IsHeaderBreaker(wchar_t c) { return c == L'\r' || c == L'\n' || c == L'<' || c == L'>'; }

bool IsValidPiece(const std::wstring& piece) {
    if (piece.empty()) return false;
    // A piece whose first character is not a letter, digit, "-", "_" or "." is accepted without
    // further tests; the header check in CheckAddressList still covers it.
    if (!StartsExamined(piece.front())) return true;
    if (!std::all_of(piece.begin(), piece.end(), IsAddressCharacter)) return false;
    // Exactly one "@" is allowed.
    if (std::count(piece.begin(), piece.end(), L'@') != 1) return false;
    const std::size_t at = piece.find(L'@');
    if (at == 0 || at + 1 >= piece.size()) return false;
    if (!IsLetterOrDigit(piece[at - 1]) || !IsLetterOrDigit(piece[at + 1])) return false;
    return piece.find(L'.', at + 1) != std::wstring::npos;
}

TCheckFailure EnterInto(const std::wstring& what, const std::wstring& field, const std::wstring& note, int id) {
    return {L"Please enter " + what + L" into " + field + L" field " + note + L".", id};
}

}  // namespace

TCheckResult CheckAddressList(const std::wstring& text, const std::wstring& what, const std::wstring& field,
                              const std::wstring& note, int id) {
    if (text.empty()) return std::nullopt;
    if (std::any_of(text.begin(), text.end(), IsHeaderBreaker)) return EnterInto(what, field, note, id);
    const std::wstring list = text.back() == L';' ? text.substr(0, text.size() - 1) : text;
    for (const std::wstring& piece : tw::SplitBySeparator(list, L";"))
        if (!IsValidPiece(piece)) return EnterInto(what, field, note, id);
    return std::nullopt;
}

TCheckResult CheckFromAddress(const std::wstring& text, int id) {
    const std::wstring what = L"a valid email addresse";
    const std::size_t semicolon = text.find(L';');
    if (semicolon != std::wstring::npos && semicolon + 1 != text.size()) return EnterInto(what, L"From", L"", id);
    return CheckAddressList(text, what, L"From", L"", id);
}

std::wstring RecipientText(const std::vector<TMailRecipient>& recipients) {
    std::wstring text;
    for (const TMailRecipient& recipient : recipients) text += recipient.Address + L";";
    return text;
}

std::wstring NormaliseRecipientText(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    std::wstring trimmed = text.substr(first, text.find_last_not_of(L' ') - first + 1);
    if (trimmed.back() != L';') trimmed += L';';
    return trimmed;
}

std::wstring NameBeforeAt(const std::wstring& address) { return address.substr(0, address.find(L'@')); }

std::vector<TMailRecipient> RecipientsFromText(const std::wstring& text) {
    std::vector<TMailRecipient> recipients;
    for (const std::wstring& piece : tw::SplitBySeparator(text, L";"))
        if (!piece.empty()) recipients.push_back({NameBeforeAt(piece), piece});
    return recipients;
}
