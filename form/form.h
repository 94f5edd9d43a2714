// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the form rules and the compute request see of the main window: the texts of its
// entries, the captions of its two drop-downs, the enabled flag of every input control,
// and the results area to append to. The Qt window implements it; tests use a plain one.

#include "model/limits.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

enum class Control {
    Entrada0, // pKa1 ... pKa6 entry fields
    Entrada1,
    Entrada2,
    Entrada3,
    Entrada4,
    Entrada5,
    numpKs,    // pKa count drop-down; caption numpksA
    botonOk,   // "ok" of the pKa panel
    CuantosPH, // pH mode drop-down; caption ValormenuCuantosPH
    PHvalue,   // single pH entry
    label41,   // range panel: caption, "Min", "Max", "Step" labels and their entries
    label42,
    label43,
    label44,
    pHini,
    pHend,
    phsteep,
    buttonEnviar, // compute "ok"
    Graficar,     // "Grafica"
    textResults,  // results area
};

inline constexpr std::size_t pKaFieldCount = maxPkas;

constexpr Control Entrada(std::size_t k) {
    return static_cast<Control>(static_cast<int>(Control::Entrada0) + static_cast<int>(k));
}

// Every control inside the range panel, in the order the panel creates them.
inline constexpr std::array rangePanelControls{Control::label41, Control::pHini,   Control::pHend,
                                               Control::phsteep, Control::label42, Control::label43,
                                               Control::label44};

class Form {
public:
    virtual ~Form() = default;

    // Text of an entry field (Entrada*, PHvalue, pHini, pHend, phsteep).
    virtual std::string text(Control entry) const = 0;
    // Caption of a drop-down (numpKs, CuantosPH): the chosen entry's text, or a text that
    // matches none of them when nothing, or the blank entry, is chosen.
    virtual std::string caption(Control dropDown) const = 0;
    virtual bool isEnabled(Control control) const = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    // Adds text at the end of the results area, after whatever it holds.
    virtual void appendResults(std::string_view text) = 0;

protected:
    Form() = default;
    Form(const Form&) = default;
    Form& operator=(const Form&) = default;
};

} // namespace corvane
