// The images of the saved-connection manager's tool bar, drawn for this program as SVG: add,
// edit, delete, move up, move down (in the order of the commands 40600, 40601, 40603-40605).
#pragma once

#include <span>
#include <string_view>

std::span<const std::string_view> ServerToolImages();
