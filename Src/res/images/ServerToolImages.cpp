/*
 * Holds the manager tool bar's five icons as SVG text on 16-by-16 view boxes and hands them out as
 * one span in a fixed order.
 */
#include "res/images/ServerToolImages.h"

#include <array>

namespace {

constexpr std::string_view kAdd = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<rect x="7" y="2" width="2" height="12" fill="#3a7d1f"/><rect x="2" y="7" width="12" height="2" fill="#3a7d1f"/></svg>)";

constexpr std::string_view kEdit = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<path d="M3 11 L11 3 L13 5 L5 13 L2 14 Z" fill="#e0b040" stroke="#6b5010" stroke-width="0.8"/></svg>)";

constexpr std::string_view kDelete = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<path d="M3 4.5 L4.5 3 L8 6.5 L11.5 3 L13 4.5 L9.5 8 L13 11.5 L11.5 13 L8 9.5 L4.5 13 L3 11.5 L6.5 8 Z"
 fill="#c83232"/></svg>)";

constexpr std::string_view kUp = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<path d="M8 2 L14 9 L10 9 L10 14 L6 14 L6 9 L2 9 Z" fill="#2f6fb5"/></svg>)";

constexpr std::string_view kDown = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<path d="M8 14 L14 7 L10 7 L10 2 L6 2 L6 7 L2 7 Z" fill="#2f6fb5"/></svg>)";

// The index in this array pairs with the command ids listed in the header: add, edit, delete, up,
// down. A new image must therefore go at the place of its command.
constexpr std::array kImages{kAdd, kEdit, kDelete, kUp, kDown};

}  // namespace

// Returns a view of the static array, so it stays valid for the program's whole run.
std::span<const std::string_view> ServerToolImages() { return kImages; }
