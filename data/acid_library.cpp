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

struct Library {
    Library()
        : acids(readAcidTable(embeddedAcidsCsv(), "acids.csv")),
          substances(readSubstanceTable(embeddedSubstancesCsv(), "substances.csv", acids)) {
        for (const LibraryAcid& acid : acids) {
            foldedAcids.push_back({foldedForSearch(acid.name), foldedForSearch(acid.formula)});
        }
        for (const LibrarySubstance& substance : substances) {
            std::vector<std::string> texts{foldedForSearch(substance.name),
                                           foldedForSearch(substance.formula)};
            for (const std::string& other : substance.otherNames) {
                texts.push_back(foldedForSearch(other));
            }
            foldedSubstances.push_back(std::move(texts));
        }
    }
    Library(const Library&) = delete; // the substances point into the acids
    Library& operator=(const Library&) = delete;

    std::vector<LibraryAcid> acids;
    std::vector<LibrarySubstance> substances;
    // What a search compares with: per acid its name and formula, per substance its name,
    // formula and other names.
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

bool anyHolds(const std::vector<std::string>& texts, const std::string& needle) {
    return std::ranges::any_of(
        texts, [&](const std::string& text) { return text.find(needle) != std::string::npos; });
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

std::vector<const LibraryAcid*> searchAcids(std::string_view query) {
    const Library& all = library();
    const std::string needle = foldedForSearch(query);
    std::vector<const LibraryAcid*> found;
    for (std::size_t i = 0; i < all.acids.size(); ++i) {
        if (anyHolds(all.foldedAcids[i], needle)) {
            found.push_back(&all.acids[i]);
        }
    }
    return found;
}

std::vector<LibraryEntry> searchLibrary(std::string_view query) {
    const Library& all = library();
    const std::string needle = foldedForSearch(query);
    std::vector<bool> substanceFound(all.substances.size());
    for (std::size_t i = 0; i < all.substances.size(); ++i) {
        substanceFound[i] = anyHolds(all.foldedSubstances[i], needle);
    }
    std::vector<LibraryEntry> found;
    for (std::size_t i = 0; i < all.acids.size(); ++i) {
        bool holds = anyHolds(all.foldedAcids[i], needle);
        // An acid is also found by the names of what is made of it: "ammonia" finds ammonium.
        for (std::size_t j = 0; j < all.substances.size() && !holds; ++j) {
            holds = substanceFound[j] && all.substances[j].acid == &all.acids[i];
        }
        if (holds) {
            found.emplace_back(all.acids[i]);
        }
    }
    for (std::size_t j = 0; j < all.substances.size(); ++j) {
        if (substanceFound[j]) {
            found.emplace_back(all.substances[j]);
        }
    }
    return found;
}

} // namespace corvane
