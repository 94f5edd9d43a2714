// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/acid_library.h"

#include "data/acid_table_reader.h"
#include "data/embedded_acids_csv.h"
#include "data/embedded_substances_csv.h"
#include "data/search_folding.h"
#include "data/substance_table_reader.h"

#include <algorithm>

namespace corvane {
namespace {

std::vector<std::string> foldedTexts(const std::string& name, const std::string& formula,
                                     const std::vector<std::string>& otherNames) {
    std::vector<std::string> texts{foldedForSearch(name), foldedForSearch(formula)};
    for (const std::string& other : otherNames) {
        texts.push_back(foldedForSearch(other));
    }
    return texts;
}

struct Library {
    Library()
        : acids(readAcidTable(embeddedAcidsCsv(), "acids.csv")),
          substances(readSubstanceTable(embeddedSubstancesCsv(), "substances.csv", acids)) {
        for (const LibraryAcid& acid : acids) {
            foldedAcids.push_back(foldedTexts(acid.name, acid.formula, acid.otherNames));
        }
        for (const LibrarySubstance& substance : substances) {
            foldedSubstances.push_back(
                foldedTexts(substance.name, substance.formula, substance.otherNames));
        }
    }
    Library(const Library&) = delete; // the substances point into the acids
    Library& operator=(const Library&) = delete;

    std::vector<LibraryAcid> acids;
    std::vector<LibrarySubstance> substances;
    // What a search compares with: per entry its name, formula and other names.
    std::vector<std::vector<std::string>> foldedAcids;
    std::vector<std::vector<std::string>> foldedSubstances;
};

// Read at first use; a table that fails to read fails that use, and the next use tries again.
const Library& library() {
    static const Library instance;
    return instance;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, asciiLower, asciiLower);
}

// How well a search matches an entry, best first; NoMatch is no match at all.
enum class Match { Whole, Start, WordStart, Inside, ThroughSubstance, NoMatch };

Match matchOf(const std::string& text, const std::string& needle) {
    if (text == needle) {
        return Match::Whole;
    }
    const std::size_t at = text.find(needle);
    if (at == std::string::npos) {
        return Match::NoMatch;
    }
    if (at == 0) {
        return Match::Start;
    }
    for (std::size_t from = at; from != std::string::npos; from = text.find(needle, from + 1)) {
        if (text[from - 1] == ' ') {
            return Match::WordStart;
        }
    }
    return Match::Inside;
}

Match bestMatch(const std::vector<std::string>& texts, const std::string& needle) {
    Match best = Match::NoMatch;
    for (const std::string& text : texts) {
        best = std::min(best, matchOf(text, needle));
    }
    return best;
}

} // namespace

const std::string& LibraryEntry::name() const {
    return substance_ ? substance_->name : acid_->name;
}
const std::string& LibraryEntry::formula() const {
    return substance_ ? substance_->formula : acid_->formula;
}
const std::string& LibraryEntry::source() const {
    return substance_ ? substance_->source : acid_->source;
}
const std::vector<std::string>& LibraryEntry::otherNames() const {
    return substance_ ? substance_->otherNames : acid_->otherNames;
}
double LibraryEntry::acidUnits() const {
    return substance_ ? substance_->acidUnits : 1.0;
}
double LibraryEntry::baseEquivalents() const {
    return substance_ ? substance_->baseEquivalents : 0.0;
}

std::span<const LibraryAcid> acidLibrary() {
    return library().acids;
}

std::span<const LibrarySubstance> substanceLibrary() {
    return library().substances;
}

const LibraryAcid* findAcid(std::string_view name) {
    for (const LibraryAcid& acid : library().acids) {
        if (std::ranges::equal(acid.name, name, {}, {}, asciiLower)) {
            return &acid;
        }
    }
    return nullptr;
}

std::optional<LibraryEntry> findEntry(std::string_view name) {
    if (const LibraryAcid* acid = findAcid(name)) {
        return LibraryEntry(*acid);
    }
    for (const LibrarySubstance& substance : library().substances) {
        if (sameName(substance.name, name)) {
            return LibraryEntry(substance);
        }
    }
    return std::nullopt;
}

std::vector<LibraryEntry> searchLibrary(std::string_view query) {
    const Library& all = library();
    const std::string needle = foldedForSearch(query);
    std::vector<Match> substanceMatch(all.substances.size());
    for (std::size_t j = 0; j < all.substances.size(); ++j) {
        substanceMatch[j] = bestMatch(all.foldedSubstances[j], needle);
    }
    struct Found {
        Match match;
        LibraryEntry entry;
    };
    std::vector<Found> found;
    for (std::size_t i = 0; i < all.acids.size(); ++i) {
        Match match = bestMatch(all.foldedAcids[i], needle);
        // An acid is also found by the names of what is made of it, after every entry that
        // is what was asked for: "ammonia" is the substance first, ammonium after it.
        for (std::size_t j = 0; j < all.substances.size() && match == Match::NoMatch; ++j) {
            if (substanceMatch[j] != Match::NoMatch && all.substances[j].acid == &all.acids[i]) {
                match = Match::ThroughSubstance;
            }
        }
        if (match != Match::NoMatch) {
            found.push_back({match, LibraryEntry(all.acids[i])});
        }
    }
    for (std::size_t j = 0; j < all.substances.size(); ++j) {
        if (substanceMatch[j] != Match::NoMatch) {
            found.push_back({substanceMatch[j], LibraryEntry(all.substances[j])});
        }
    }
    std::ranges::stable_sort(found, {}, &Found::match);
    std::vector<LibraryEntry> entries;
    entries.reserve(found.size());
    for (const Found& each : found) {
        entries.push_back(each.entry);
    }
    return entries;
}

} // namespace corvane
