// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of a command line as the command-line fuzz targets read them from their input:
// one word per line, an empty line an empty word, so any byte may stand in a word but '\n'.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::fuzzing {

inline std::vector<std::string> wordsOf(std::string_view input) {
    std::vector<std::string> words;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        words.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    return words;
}

} // namespace corvane::fuzzing
