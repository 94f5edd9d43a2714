// SPDX-License-Identifier: GPL-3.0-or-later
// Any texts in any field of the form, and any captions in its two drop-downs, through the
// compute request. It must either append exactly one well-formed results block and open the
// plot button, or fail with a Failure and leave the results area as it was.
//
// The input is the form, one field per line:
//   count caption, mode caption, pKa1 ... pKa6, single pH, Min, Max, Step
// Missing lines are empty fields.

#include "form/compute_request.h"
#include "model/failure.h"
#include "form/form_rules.h"
#include "memory_form.h"
#include "form/number_parsing.h"
#include "model/number_text.h"
#include "model/ph_grid.h"
#include "results_block_shape.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using corvane::Control;

constexpr std::array fieldOrder{Control::numpKs,   Control::CuantosPH, Control::Entrada0,
                                Control::Entrada1, Control::Entrada2,  Control::Entrada3,
                                Control::Entrada4, Control::Entrada5,  Control::PHvalue,
                                Control::pHini,    Control::pHend,     Control::phsteep};

// Long enough to cross every code path of the table, short enough for thousands of runs a
// second; longer grids only repeat rows.
constexpr std::size_t largestGridTried = 2000;

corvane::testing::MemoryForm formFrom(std::string_view input) {
    corvane::testing::MemoryForm form;
    for (Control field : fieldOrder) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::string line(input.substr(0, end));
        input.remove_prefix(std::min(end + 1, input.size()));
        if (field == Control::numpKs || field == Control::CuantosPH) {
            form.captions[field] = line;
        } else {
            form.texts[field] = line;
        }
    }
    return form;
}

std::optional<double> numberIn(const corvane::Form& form, Control field) {
    try {
        return corvane::parseNumber(form.text(field));
    } catch (const corvane::Failure&) {
        return std::nullopt;
    }
}

struct PhEnds {
    double ini;
    double fin;
    double step;
};

// The pH range the request reads, with its ends in the order the model puts them; nothing
// when the request has no mode or cannot read its pH inputs (it then stops or fails before
// any grid is laid).
std::optional<PhEnds> requestedRange(const corvane::Form& form) {
    const std::string mode = form.caption(Control::CuantosPH);
    if (mode == corvane::oneValueMode) {
        const auto pH = numberIn(form, Control::PHvalue);
        if (!pH) {
            return std::nullopt;
        }
        return PhEnds{*pH, *pH, 0.1};
    }
    if (mode != corvane::rangeMode) {
        return std::nullopt;
    }
    const auto ini = numberIn(form, Control::pHini);
    const auto fin = numberIn(form, Control::pHend);
    const auto step = numberIn(form, Control::phsteep);
    if (!ini || !fin || !step) {
        return std::nullopt;
    }
    PhEnds ends{*ini, *fin, *step};
    if (ends.ini > ends.fin) {
        std::swap(ends.ini, ends.fin);
    }
    return ends;
}

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "compute request: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::testing::MemoryForm form =
        formFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    // The grid the request should tabulate; nothing when it should stop or fail first.
    std::optional<std::vector<double>> grid;
    if (const std::optional<PhEnds> ends = requestedRange(form)) {
        try {
            if (corvane::planGrid(ends->ini, ends->fin, ends->step).count > largestGridTried) {
                return -1; // slow and no new path: the bound is the grid's own test
            }
            grid = corvane::phGrid(ends->ini, ends->fin, ends->step);
        } catch (const corvane::Failure&) {
        }
    }

    const std::string before = "typed by the user\n";
    form.results = before;
    form.setEnabled(Control::Graficar, true);
    bool failed = false;
    try {
        corvane::okEnviar(form);
    } catch (const corvane::Failure&) {
        failed = true;
    }
    // Anything but a Failure escapes and ends the run as a crash.

    const bool plotOpen = form.isEnabled(Control::Graficar);
    if (failed || form.results == before) {
        if (form.results != before) {
            fault("a failed request changed the results area");
        }
        if (plotOpen) {
            fault("the plot button is open after a request that tabulated nothing");
        }
        if (!failed && grid) {
            fault("a request with a mode and readable inputs appended nothing and did not fail");
        }
        return 0;
    }
    if (!plotOpen) {
        fault("the plot button stayed closed after a table was appended");
    }
    if (!grid) {
        fault("a table was appended for a request without a mode or readable pH inputs");
    }
    if (form.results.compare(0, before.size(), before) != 0) {
        fault("the text before the table changed");
    }
    const std::string block = form.results.substr(before.size());
    const std::vector<double> pks = corvane::getALLPKs(form); // read once already, so readable
    if (const std::string problem = corvane::fuzzing::resultsBlockProblem(block, pks, *grid);
        !problem.empty()) {
        fault(problem + "\n" + block);
    }
    return 0;
}
