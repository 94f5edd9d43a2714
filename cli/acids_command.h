// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `corvane-calc acids`: the acid library, acids and substances, whole or searched as the
// window's library dialog searches it, with the source of every entry.

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace corvane::cli {

struct AcidsArguments {
    std::string search; // empty: every entry
    std::string format = "text";
};

CLI::App* addAcidsCommand(CLI::App& calculator, AcidsArguments& arguments);

// Lists the entries searchLibrary finds, in its order. None found is no failure: the list is just
// empty, as grep's would be, but the text form says so on its own line.
void runAcids(const AcidsArguments& arguments, std::ostream& out);

} // namespace corvane::cli
