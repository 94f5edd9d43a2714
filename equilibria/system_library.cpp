// SPDX-License-Identifier: GPL-3.0-or-later
#include "equilibria/system_library.h"

#include "model/failure.h"

namespace corvane::equilibria {

// The model files as built in, ordered by name (CMake writes them).
const std::vector<LibraryEntry>& embeddedLibrary();

const std::vector<LibraryEntry>& libraryEntries() {
    return embeddedLibrary();
}

ModelFile libraryModel(std::string_view name) {
    for (const LibraryEntry& entry : libraryEntries()) {
        if (entry.name == name) {
            return readModelFile(entry.text, "the library entry " + std::string(name));
        }
    }
    throw Failure(FailureKind::Value,
                  "the library has no system called \"" + std::string(name) + "\"");
}

} // namespace corvane::equilibria
