// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/search_folding.h"

#include <array>

namespace corvane {
namespace {

// Base letters of U+00C0 to U+00FF, indexed by the code point minus 0xC0; an empty entry
// keeps the character (the multiplication and division signs, thorn).
constexpr std::array<std::string_view, 64> latin1Base = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  //
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "",  "ss", //
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  //
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "",  "y",
};

constexpr bool separatesWords(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '-' || byte == '_';
}

constexpr unsigned char byteAt(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

} // namespace

std::string foldedForSearch(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char byte = byteAt(text, at);
        if (separatesWords(byte)) {
            if (!folded.empty() && folded.back() != ' ') {
                folded += ' ';
            }
            continue;
        }
        const bool hasContinuation = at + 1 < text.size() && (byteAt(text, at + 1) & 0xC0) == 0x80;
        if (byte == 0xC3 && hasContinuation) {
            // U+00C0 to U+00FF is 0xC3 followed by 0x80 to 0xBF.
            const std::string_view base = latin1Base[byteAt(text, at + 1) - 0x80];
            if (!base.empty()) {
                folded += base;
                ++at;
                continue;
            }
        } else if ((byte == 0xCC ||
                    (byte == 0xCD && at + 1 < text.size() && byteAt(text, at + 1) <= 0xAF)) &&
                   hasContinuation) {
            // A combining mark (U+0300 to U+036F) adds an accent to the letter before it.
            ++at;
            continue;
        }
        folded += (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a')
                                               : static_cast<char>(byte);
    }
    if (!folded.empty() && folded.back() == ' ') {
        folded.pop_back();
    }
    return folded;
}

} // namespace corvane
