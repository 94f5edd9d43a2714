// SPDX-License-Identifier: GPL-3.0-or-later
#include "acid_library.h"

#include "acid_table_reader.h"
#include "embedded_acids_csv.h"
#include "search_folding.h"

#include <algorithm>

namespace corvane {
namespace {

struct Library {
    std::vector<LibraryAcid> acids;
    std::vector<std::string> foldedNames;
    std::vector<std::string> foldedFormulas;
};

Library readLibrary() {
    Library library{readAcidTable(embeddedAcidsCsv(), "acids.csv"), {}, {}};
    for (const LibraryAcid& acid : library.acids) {
        library.foldedNames.push_back(foldedForSearch(acid.name));
        library.foldedFormulas.push_back(foldedForSearch(acid.formula));
    }
    return library;
}

// Read at first use; a table that fails to read fails that use, and the next use tries again.
const Library& library() {
    static const Library instance = readLibrary();
    return instance;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::span<const LibraryAcid> acidLibrary() {
    return library().acids;
}

const LibraryAcid* findAcid(std::string_view name) {
    for (const LibraryAcid& acid : library().acids) {
        if (std::ranges::equal(acid.name, name, {}, {}, asciiLower)) {
            return &acid;
        }
    }
    return nullptr;
}

std::vector<const LibraryAcid*> searchAcids(std::string_view query) {
    const Library& all = library();
    const std::string needle = foldedForSearch(query);
    std::vector<const LibraryAcid*> found;
    for (std::size_t i = 0; i < all.acids.size(); ++i) {
        if (all.foldedNames[i].find(needle) != std::string::npos ||
            all.foldedFormulas[i].find(needle) != std::string::npos) {
            found.push_back(&all.acids[i]);
        }
    }
    return found;
}

} // namespace corvane
