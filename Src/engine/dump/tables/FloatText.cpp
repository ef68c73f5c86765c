#include "engine/dump/tables/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tw {
namespace {

// Below this many places the point stands left of the digits, and above this many right of
// them, the server writes an exponent.
constexpr int kPlainPlaces = 15;

}  // namespace

void AppendDoubleText(std::string& out, double value) {
    if (value == 0) {
        out += std::signbit(value) ? "-0e0" : "0";
        return;
    }
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    // "d[.ddd]e±xx": the digits and where the point goes (value = 0.digits x 10^point).
    const size_t e = text.find('e');
    std::string digits(text.substr(0, 1));
    if (e > 1) digits.append(text.substr(2, e - 2));
    const int point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    const int count = static_cast<int>(digits.size());

    if (point <= 0 && point > -kPlainPlaces) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else if (point > 0 && point < count) {
        out.append(digits, 0, static_cast<size_t>(point));
        out += '.';
        out.append(digits, static_cast<size_t>(point));
    } else if (point >= count && point <= kPlainPlaces) {
        out += digits;
        out.append(static_cast<size_t>(point - count), '0');
    } else {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(point - 1);
    }
}

void AppendFloatText(std::string& out, float value) { AppendDoubleText(out, static_cast<double>(value)); }

}  // namespace tw
