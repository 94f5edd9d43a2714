// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the solution and titration window asks for: the sample's components (one row each),
// the strong acid and base beside them, the titrant, the grid, pKw and the activity model,
// read and checked. No toolkit here: the window implements TitrationForm, tests use a plain
// one. What a row means is sample.h's convention, the calculator's too.

#include "form/sample.h"
#include "model/failure.h"
#include "model/titration.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The window's text inputs outside the component list.
enum class TitrationInput {
    StrongAcid,           // HCl in the sample besides its components, mol/L
    StrongBase,           // NaOH in the sample besides its components, mol/L
    SampleVolume,         // mL
    TitrantConcentration, // mol/L
    FinalVolume,          // mL; blank for 1.5 x the last equivalence volume
    Points,               // volumes on the curve
    PKw,
};

inline constexpr TitrationInput titrationInputs[] = {
    TitrationInput::StrongAcid,   TitrationInput::StrongBase,
    TitrationInput::SampleVolume, TitrationInput::TitrantConcentration,
    TitrationInput::FinalVolume,  TitrationInput::Points,
    TitrationInput::PKw};

// The label the window shows beside the input, unit included; failures name the input by it.
std::string_view inputLabel(TitrationInput input);
// The text the input holds when the window opens; the final volume's is blank.
std::string_view defaultText(TitrationInput input);

// The columns of a component row that hold typed text.
enum class ComponentInput {
    Pkas,            // comma-separated, pKa1 first
    Charge,          // of the fully protonated form
    Concentration,   // of the substance, mol/L
    BaseEquivalents, // protons per formula unit given to strong base
};

inline constexpr ComponentInput componentInputs[] = {ComponentInput::Pkas, ComponentInput::Charge,
                                                     ComponentInput::Concentration,
                                                     ComponentInput::BaseEquivalents};

// The column header, unit included; failures name the column by it.
std::string_view inputLabel(ComponentInput input);

// A row of the component list as the window holds it.
struct ComponentRow {
    std::string name; // the library name it came from; empty when typed
    double acidUnits = 1;
    double constantsIonicStrength = 0; // of the library entry's constants, mol/L
    std::string pkas;
    std::string charge = "0";
    std::string concentration = "0.1";
    std::string baseEquivalents = "0";

    const std::string& text(ComponentInput input) const;
    std::string& text(ComponentInput input);
};

// Returns: the row that shows `component`: its pKa list, charge, concentration and
// equivalents as their shortest texts (whole numbers without a point), its name, units and
// ionic strength as they are.
ComponentRow componentRow(const SampleComponent& component);

// The most components a sample may hold.
inline constexpr std::size_t maxComponents = 12;
// The most curve points a request may ask for.
inline constexpr std::size_t maxPoints = 100'000;

class TitrationForm {
public:
    virtual ~TitrationForm() = default;
    virtual std::string text(TitrationInput input) const = 0;
    virtual std::size_t componentCount() const = 0;
    virtual ComponentRow component(std::size_t row) const = 0;
    virtual Titrant titrant() const = 0;
    virtual ActivityModel activity() const = 0;
    // The titrant solution's rows and its strong acid and base (StrongAcid, StrongBase), read
    // when titrant() is Titrant::Solution; a form that offers none has no rows and "0".
    virtual std::size_t titrantComponentCount() const { return 0; }
    virtual ComponentRow titrantComponent(std::size_t row) const;
    virtual std::string titrantText(TitrationInput input) const;

protected:
    TitrationForm() = default;
    TitrationForm(const TitrationForm&) = default;
    TitrationForm& operator=(const TitrationForm&) = default;
};

// A cell of the component list: the row (from 0) and its column.
struct ComponentCell {
    std::size_t row = 0;
    ComponentInput input = ComponentInput::Pkas;
    bool operator==(const ComponentCell&) const = default;
};

// A request the window refuses, naming the field or component cell at fault (neither when
// the fault lies in the sample as a whole).
class InputFailure : public Failure {
public:
    InputFailure(std::optional<TitrationInput> input, const std::string& message)
        : Failure(FailureKind::Value, message), input_(input) {}
    InputFailure(ComponentCell cell, const std::string& message)
        : Failure(FailureKind::Value, message), cell_(cell) {}
    std::optional<TitrationInput> input() const { return input_; }
    std::optional<ComponentCell> cell() const { return cell_; }

private:
    std::optional<TitrationInput> input_;
    std::optional<ComponentCell> cell_;
};

struct TitrationRequest {
    Sample sample;          // as typed, in the order of the rows
    Sample titrant;         // a titrant solution as typed (no components otherwise)
    TitrationSetup setup;   // setup.sample is sampleSolution(sample), setup.titrantSolution
                            // sampleSolution(titrant) with the sample's pKw and activities
    double finalVolume = 0; // mL
    bool finalVolumeDefaulted = false;
    std::size_t points = 0;
};

// The titrant volume of the sample's last stoichiometric level (stoichiometry.h), mL: for a
// strong base V0 / C_T times the protons the sample can still give, for a strong acid times
// the protons it can take, for a titrant solution as its acids and strong base and acid
// meet the sample's. `setup` supplies the volume and the titrant; its sample is replaced by
// `sample`'s solution. Fails with an InputFailure naming no field for a titrant solution
// that cannot titrate the sample (checkTitration's message).
// Returns: the largest volume of any level; zero or less when the titrant has nothing to
// react with.
double lastEquivalenceVolume(const Sample& sample, TitrationSetup setup);

// Reads every row and input of `form` in the order of the window. Fails with an InputFailure
// naming the first input at fault: a text that is not a number (its conversion failure nested
// as the cause), a value that is not finite, a pKa list that is empty or longer than maxPkas, a
// concentration or volume that is not positive, a strong acid or base that is negative, a
// charge that is not a whole number in -maxCharge ... +maxCharge, equivalents outside
// 0 ... n x units, a point count that is not a whole number in 2 ... maxPoints, more than
// maxComponents rows, a blank final volume with no equivalence point to take 1.5 x of. A
// titrant solution is read the same way (its failures name no field or cell of the sample's),
// and refused when it holds nothing or, with a blank final volume, cannot titrate the sample
// (checkTitration's message).
// Returns: the request, its setup's sample and titrant made from what was read; a blank
// final volume is 1.5 x lastEquivalenceVolume, marked as defaulted.
TitrationRequest readTitrationRequest(const TitrationForm& form);

// Reads a comma-separated pKa list as a row holds it: "2.15, 7.20, 12.35". Fails with
// FailureKind::Value for an empty or blank text, and Conversion for a part that is not a
// number (an empty part, as in "4.76,", included). Values are not checked further.
// Returns: the values in the order typed, pKa1 first.
std::vector<double> parsePkaList(std::string_view text);
// The list as a row shows it: shortest texts joined by ", ".
std::string pkaListText(const std::vector<double>& pks);

} // namespace corvane
