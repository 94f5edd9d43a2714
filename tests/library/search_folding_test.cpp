// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/search_folding.h"

#include <gtest/gtest.h>
#include <string>

namespace corvane {
namespace {

struct Folding {
    const char* text;
    const char* folded;
};

TEST(FoldedForSearch, LowersCaseAndDropsLatinAccents) {
    const Folding cases[] = {
        {"", ""},
        {"Acetic", "acetic"},
        {"CH3COOH", "ch3cooh"},
        {"NH4+ (2+) ;@", "nh4+ (2+) ;@"},
        // Precomposed letters of U+00C0 to U+00FF, small and capital.
        {"ACÉTIC", "acetic"},
        {"àâäÀÂÄ", "aaaaaa"},
        {"éèêëÉÈÊË", "eeeeeeee"},
        {"îïÎÏ", "iiii"},
        {"ôöÔÖ", "oooo"},
        {"ùûüÙÛÜ", "uuuuuu"},
        {"çÇñÑ", "ccnn"},
        {"ÿý", "yy"},
        {"Æße", "aesse"},
        // "e" followed by the combining acute accent U+0301 (decomposed text).
        {"Ace\xCC\x81tic", "acetic"},
        // The multiplication and division signs are no letters and stay.
        {"2×3÷1", "2×3÷1"},
        // Other scripts and symbols are kept byte for byte.
        {"α KETO €", "α keto €"},
        // A lead byte without its continuation is kept, not read past the end.
        {"ab\xC3", "ab\xC3"},
        {"\xC3Z", "\xC3z"},
    };
    for (const Folding& c : cases) {
        EXPECT_EQ(foldedForSearch(c.text), c.folded) << "text: " << c.text;
    }
}

// Names are typed with spaces, hyphens or underscores between their words, and the tables
// write them with hyphens: each run of them is one word break, and none is kept at the ends.
TEST(FoldedForSearch, MakesEveryRunOfWordBreaksOneSpace) {
    const Folding cases[] = {
        {"sodium-carbonate", "sodium carbonate"},
        {"Sodium Carbonate", "sodium carbonate"},
        {"sodium_carbonate", "sodium carbonate"},
        {"sodium \t- _carbonate", "sodium carbonate"},
        {"  acetic acid  ", "acetic acid"},
        {"HSO4-", "hso4"},
        {"(2-)", "(2 )"},
        {"- _", ""},
        {"É-DTA", "e dta"},
    };
    for (const Folding& c : cases) {
        EXPECT_EQ(foldedForSearch(c.text), c.folded) << "text: " << c.text;
    }
}

} // namespace
} // namespace corvane
