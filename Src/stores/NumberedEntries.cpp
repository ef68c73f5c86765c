/*
 * Maps the numbered children of a document's root to their positions by parsing the document's XML
 * text once.
 */
#include "stores/NumberedEntries.h"

#include <algorithm>
#include <climits>

#include "core/xml/XmlElement.h"

namespace tw {
namespace {

// Returns the number, or -1. With prefix "Log", "Log12" gives 12 and "Log0" gives 0. "Log",
// "Log012", "Log-1" and "Log3000000000" (above INT_MAX) all give -1.
int EntryNumberOf(std::wstring_view tag, std::wstring_view prefix) {
    if (tag.size() <= prefix.size() || tag.substr(0, prefix.size()) != prefix) return -1;
    const std::wstring_view digits = tag.substr(prefix.size());
    if (digits.size() > 10 || (digits.size() > 1 && digits.front() == L'0')) return -1;
    if (!std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) return -1;
    long long value = 0;
    for (const wchar_t c : digits) value = value * 10 + (c - L'0');
    return value > INT_MAX ? -1 : static_cast<int>(value);
}

}  // namespace

std::map<int, int> NumberedEntries(const CEncryptedXmlDocument& doc, std::wstring_view prefix) {
    std::map<int, int> positions;
    std::wstring xml;
    doc.GetXml(xml);
    const auto root = ParseXmlText(xml);
    // XML that does not parse gives an empty map.
    if (!root) return positions;
    for (std::size_t position = 0; position < root->Children.size(); ++position) {
        const int number = EntryNumberOf(root->Children[position]->Tag, prefix);
        // emplace keeps the first position when a number repeats.
        if (number >= 0) positions.emplace(number, static_cast<int>(position));
    }
    return positions;
}

}  // namespace tw
