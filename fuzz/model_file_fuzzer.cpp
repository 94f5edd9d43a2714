// SPDX-License-Identifier: GPL-3.0-or-later
// The model file reader on arbitrary text: it reads a model or fails with a Failure, never
// crashes, and what it reads it writes back to a text it reads the same way.
#include "equilibria/model_file.h"
#include "model/failure.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    corvane::equilibria::ModelFile model;
    try {
        model = corvane::equilibria::readModelFile(text, "fuzz.toml");
    } catch (const corvane::Failure&) {
        return 0;
    }
    const std::string written = corvane::equilibria::modelFileText(model);
    try {
        const std::string again = corvane::equilibria::modelFileText(
            corvane::equilibria::readModelFile(written, "written"));
        if (again != written) {
            std::abort();
        }
    } catch (const corvane::Failure&) {
        // A model read once must read again from its own text.
        std::abort();
    }
    return 0;
}
