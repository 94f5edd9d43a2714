// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the solution and titration window asks for: its own fields, read and checked, and the
// pKa values of the main window's form as "Grafica" reads them. No toolkit here: the window
// implements TitrationForm, tests use a plain one.

#include "failure.h"
#include "form.h"
#include "titration.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The window's text inputs.
enum class TitrationInput {
    Charge,               // of the fully protonated form
    Concentration,        // of the acid, mol/L
    BaseEquivalents,      // strong base per acid molecule already in the sample: 0 ... n
    SampleVolume,         // mL
    TitrantConcentration, // mol/L
    FinalVolume,          // mL; blank for 1.5 x the last equivalence volume
    Points,               // volumes on the curve
    PKw,
};

inline constexpr TitrationInput titrationInputs[] = {TitrationInput::Charge,
                                                     TitrationInput::Concentration,
                                                     TitrationInput::BaseEquivalents,
                                                     TitrationInput::SampleVolume,
                                                     TitrationInput::TitrantConcentration,
                                                     TitrationInput::FinalVolume,
                                                     TitrationInput::Points,
                                                     TitrationInput::PKw};

// The label the window shows beside the input, unit included; failures name the input by it.
std::string_view inputLabel(TitrationInput input);
// The text the input holds when the window opens; the final volume's is blank.
std::string_view defaultText(TitrationInput input);

// The most curve points a request may ask for.
inline constexpr std::size_t maxPoints = 100'000;

class TitrationForm {
public:
    virtual ~TitrationForm() = default;
    virtual std::string text(TitrationInput input) const = 0;
    virtual Titrant titrant() const = 0;
    virtual ActivityModel activity() const = 0;

protected:
    TitrationForm() = default;
    TitrationForm(const TitrationForm&) = default;
    TitrationForm& operator=(const TitrationForm&) = default;
};

// A request the window refuses. `input` is the field at fault, or nothing when the fault is
// in the main window's form (no pKa count, or a pKa text that is not a number).
class InputFailure : public Failure {
public:
    InputFailure(std::optional<TitrationInput> input, const std::string& message)
        : Failure(FailureKind::Value, message), input_(input) {}
    std::optional<TitrationInput> input() const { return input_; }

private:
    std::optional<TitrationInput> input_;
};

struct TitrationRequest {
    std::vector<double> pks; // as the main window's form holds them, pKa1 first
    // One acid. The sample is its fully protonated form with the ions that balance its
    // charge (Cl- for a cation, Na+ for an anion), plus `baseEquivalents` x C of strong base:
    // strong base minus strong acid = (equivalents - charge) x C.
    TitrationSetup setup;
    double baseEquivalents = 0;
    double finalVolume = 0; // mL
    bool finalVolumeDefaulted = false;
    std::size_t points = 0;
};

// The titrant volume at which the last proton the titrant can take or give has gone: with a
// strong base (n - equivalents) C V0 / C_T, with a strong acid equivalents C V0 / C_T.
double lastEquivalenceVolume(const TitrationSetup& setup, std::size_t protons,
                             double baseEquivalents);

// Reads the pKa values of `mainForm` (getALLPKs) and every input of `form`, in the order of
// the window. Fails with an InputFailure naming the first input at fault: a text that is not
// a number (its conversion failure nested as the cause), a value that is not finite, a
// concentration or volume that is not positive, a charge that is not a whole number in
// -maxCharge ... +maxCharge, equivalents outside 0 ... n, a point count that is not a whole
// number in 2 ... maxPoints, a blank final volume with no equivalence point to take 1.5 x of.
TitrationRequest readTitrationRequest(const TitrationForm& form, const Form& mainForm);

} // namespace corvane
