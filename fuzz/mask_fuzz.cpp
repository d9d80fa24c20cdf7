// SPDX-License-Identifier: GPL-3.0-or-later
// Masks never crash: a malformed mask raises veldrin::Error, any other mask matches any text, and a
// mask without sets matches its own text with every '*' and '?' replaced by one letter. A mask of '*' and
// plain ASCII characters (matched bytewise) answers as the same mask written with one-character sets
// (matched character by character).
#include "base/Error.h"
#include "base/Mask.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool Plain(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '\\' || c == ' '; }

void CheckBytewise(std::string_view mask, std::string_view text) {
    std::string sets;
    for (char c : mask) {
        if (c != '*' && !Plain(c)) return;
        sets += c == '*' ? std::string("*") : std::string("[") + c + "]";
    }
    if (veldrin::TMask(mask).Matches(text) != veldrin::TMask(sets).Matches(text)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\n');
    std::string_view mask = input.substr(0, split);
    std::string_view text = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    try {
        veldrin::TMask matcher(mask);
        (void)matcher.Matches(text);
        CheckBytewise(mask, text);
        if (mask.find('[') == std::string_view::npos) {
            std::string instance(mask);
            std::replace_if(instance.begin(), instance.end(), [](char c) { return c == '*' || c == '?'; }, 'x');
            if (!matcher.Matches(instance)) std::abort();
        }
    } catch (const veldrin::Error&) {
    }
    return 0;
}
