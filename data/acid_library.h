// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acids and bases a course or a lab meets, with their pKa values at 25 degrees C and zero
// ionic strength. The table is data (acids.csv beside this file, built into the program);
// every entry names the compilation its values come from.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct LibraryAcid {
    std::string name;       // lower case, as typed on a command line: "acetic", "phosphoric"
    std::string formula;    // of the fully protonated form: "CH3COOH", "H3PO4", "NH4+"
    std::vector<double> pks; // 1 to 6 values, ascending (pKa1 first)
    int charge = 0;          // of the fully protonated form
    std::string source;      // the handbook or compilation the values come from
};

// Every entry, in the order of the data file.
std::span<const LibraryAcid> acidLibrary();

// The entry whose name is `name`, ignoring letter case; null when there is none.
const LibraryAcid* findAcid(std::string_view name);

// The entries whose name or formula contains `query`, ignoring letter case and accents
// ("Acétique" finds "acetic"); every entry for an empty query. In library order.
std::vector<const LibraryAcid*> searchAcids(std::string_view query);

} // namespace corvane
