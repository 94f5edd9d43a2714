// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acids and bases a course or a lab meets, with their pKa values at 25 degrees C and the
// ionic strength at which they hold (zero for thermodynamic values), and the substances made
// of them (ammonia, sodium acetate, Na2HPO4, borax, ...). Both tables are data (acids.csv and
// substances.csv beside this file, built into the program); every entry names its source.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct LibraryAcid {
    std::string name;         // lower case, as typed on a command line: "acetic", "phosphoric"
    std::string formula;      // of the fully protonated form: "CH3COOH", "H3PO4", "NH4+"
    std::vector<double> pks;  // 1 to 6 values, ascending (pKa1 first)
    int charge = 0;           // of the fully protonated form
    double ionicStrength = 0; // mol/L at which the constants hold; 0: thermodynamic values
    // Names a search also finds: "acetic acid", and for a charged entry the salt it is
    // weighed out as ("NH4Cl" for ammonium, whose entry means the chloride).
    std::vector<std::string> otherNames;
    std::string source; // the handbook or compilation the values come from
};

// A substance as it is weighed out: an acid of the library that has given some of its protons
// to strong base, with the Na+ or Cl- that make it neutral (the meaning a sample's component
// has, form/sample.h). Ammonia is ammonium with 1 equivalent, Na2HPO4 phosphoric acid with 2,
// borax 4 boric acid with 2.
struct LibrarySubstance {
    std::string name;                    // as typed on a command line: "sodium-acetate"
    std::string formula;                 // "CH3COONa"
    const LibraryAcid* acid = nullptr;   // the acid it is made of, in acidLibrary()
    double acidUnits = 1;                // acid molecules per formula unit
    double baseEquivalents = 0;          // protons per formula unit given to strong base
    std::vector<std::string> otherNames; // conjugate and common names searches also find
    std::string source;
};

// An entry of the library as a search finds it and a sample takes it: an acid alone (0
// equivalents, one molecule per unit) or a substance.
class LibraryEntry {
public:
    LibraryEntry(const LibraryAcid& acid) : acid_(&acid) {}
    LibraryEntry(const LibrarySubstance& substance)
        : acid_(substance.acid), substance_(&substance) {}

    const LibraryAcid& acid() const { return *acid_; }
    // Null for an acid alone.
    const LibrarySubstance* substance() const { return substance_; }
    const std::string& name() const;
    const std::string& formula() const;
    const std::string& source() const;
    // The entry's own other names (a substance's, not its acid's).
    const std::vector<std::string>& otherNames() const;
    double acidUnits() const;
    double baseEquivalents() const;

    bool operator==(const LibraryEntry&) const = default;

private:
    const LibraryAcid* acid_;
    const LibrarySubstance* substance_ = nullptr;
};

// Every entry, in the order of the data file.
std::span<const LibraryAcid> acidLibrary();

// The entry whose name is `name`, ignoring letter case; null when there is none.
const LibraryAcid* findAcid(std::string_view name);

// Every substance, in the order of its data file.
std::span<const LibrarySubstance> substanceLibrary();

// The acid, else the substance, whose name is `name`, ignoring letter case; nothing when
// neither has it.
std::optional<LibraryEntry> findEntry(std::string_view name);

// The one search of the library, the window's and the calculator's. Text is compared as
// foldedForSearch leaves it (letter case, accents and the difference between spaces, hyphens
// and underscores ignored: "sodium carbonate" is "sodium-carbonate"). An entry is found by
// its name, formula or other names, and an acid also by those of the substances made of it
// ("ammonia" and "NH3" find ammonium as well). Returns: the entries found, best first:
//   1. a name, other name or formula that is the query ("ammonia" is the substance ammonia,
//      "NH4Cl" the ammonium entry, "acetic acid" acetic acid);
//   2. one that begins with it; 3. one with a word that begins with it;
//   4. one that holds it elsewhere; 5. an acid found only through its substances.
// Within a rank acids come before substances, each in library order. Every entry, in that
// order, for an empty query.
std::vector<LibraryEntry> searchLibrary(std::string_view query);

} // namespace corvane
