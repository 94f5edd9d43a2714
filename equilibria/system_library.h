// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The library of systems: the model files of data/equilibria, built into the program.

#include "equilibria/model_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::equilibria {

struct LibraryEntry {
    std::string_view name; // the library key, the file's name without ".toml"
    std::string_view text; // the file as it was when the program was built
};

// Every entry, ordered by name.
const std::vector<LibraryEntry>& libraryEntries();

// Returns: the model of the entry called `name`. Fails with FailureKind::Value when there
// is none, and as readModelFile.
ModelFile libraryModel(std::string_view name);

} // namespace corvane::equilibria
