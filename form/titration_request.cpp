// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/titration_request.h"

#include "form/number_parsing.h"
#include "model/limits.h"
#include "model/number_text.h"
#include "model/stoichiometry.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace corvane {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Drops any fraction, and the value must fit a long long; callers pass whole numbers of limited
// size.
std::string wholeText(double value) {
    return std::to_string(static_cast<long long>(value));
}

// Changes only an ASCII capital, so that "Component 2, Charge" reads on after "Titrant ".
std::string lowerFirst(std::string text) {
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z') {
        text.front() = static_cast<char>(text.front() - 'A' + 'a');
    }
    return text;
}

// Only spaces and tabs count as blank, the same test parsePkaList applies.
bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// Where a value was read from, so one set of readers serves the fields and the rows.
class Place {
public:
    // The text is fetched from the form once and kept, so the check and the message it leads to
    // speak of the same text.
    Place(const TitrationForm& form, TitrationInput input)
        : input_(input), label_(inputLabel(input)), text_(form.text(input)) {}
    // `index` counts from 0 and goes into the cell as it is, while the label counts from 1: index
    // 0 gives "Component 1, Charge".
    Place(const ComponentRow& row, std::size_t index, ComponentInput input)
        : cell_(ComponentCell{index, input}),
          label_("Component " + std::to_string(index + 1) + ", " + std::string(inputLabel(input))),
          text_(row.text(input)) {}

    // A text of the titrant solution's, named by `label`: its failures name no field.
    Place(std::string label, std::string text) : label_(std::move(label)), text_(std::move(text)) {}

    const std::string& text() const { return text_; }

    // Builds the failure without throwing it, so that callers inside a catch block can nest the
    // parser's failure in it. With neither a cell nor an input set, the failure carries an empty
    // input and only the label says where the text stood.
    InputFailure failure(std::string_view reason) const {
        const std::string message = label_ + ": " + std::string(reason);
        return cell_ ? InputFailure(*cell_, message) : InputFailure(input_, message);
    }
    [[noreturn]] void refuse(std::string_view reason) const { throw failure(reason); }

    // A finite number; the parser's failure travels as the cause.
    double number() const {
        double value = 0;
        try {
            value = parseNumber(text_);
        } catch (const Failure&) {
            // std::throw_with_nested attaches the exception being handled, so this has to stay
            // inside the catch block.
            std::throw_with_nested(failure(quoted(text_) + " is not a number"));
        }
        // parseNumber accepts "inf" and "nan" and reads "1e400" as infinity, so a successful parse
        // does not yet mean a usable value.
        if (!std::isfinite(value)) {
            refuse(quoted(text_) + " is not a finite number");
        }
        return value;
    }
    double positive() const {
        const double value = number();
        // Zero is refused as well as negative values; number() has already ruled out NaN.
        if (!(value > 0)) {
            refuse("must be greater than zero, not " + shortestText(value));
        }
        return value;
    }
    double notNegative() const {
        const double value = number();
        if (value < 0) {
            refuse("must not be negative, not " + shortestText(value));
        }
        return value + 0.0; // -0 reads as 0
    }
    // Both limits are inclusive and the test is on the value, not the spelling: "2.0" and "2e0"
    // pass as 2, "2.5" does not. Callers may therefore cast the result to an integer type without
    // losing a fraction.
    double whole(double low, double high) const {
        const double value = number();
        if (value != std::floor(value) || value < low || value > high) {
            // A whole number is named as one, not as "1000000.0".
            const bool whole = value == std::floor(value) && std::fabs(value) < 1e15;
            // The limits are printed as whole numbers, so they must be whole themselves. A huge
            // entry such as 1e300 is whole too, but does not fit wholeText's cast and is printed
            // by shortestText.
            refuse("must be a whole number from " + wholeText(low) + " to " + wholeText(high) +
                   ", not " + (whole ? wholeText(value) : shortestText(value)));
        }
        return value;
    }

private:
    // At most one of these two is set, and it decides which kind of place a failure points to.
    // Both are empty for a text of the titrant solution.
    std::optional<TitrationInput> input_;
    std::optional<ComponentCell> cell_;
    std::string label_;
    std::string text_;
};

// Checks the cells in a fixed order and throws at the first bad one, so a row with several errors
// reports one at a time. The name, units and ionic strength are taken over from the row unchecked.
SampleComponent readComponent(const ComponentRow& row, std::size_t index) {
    SampleComponent component;
    component.name = row.name;
    component.acidUnits = row.acidUnits;
    component.constantsIonicStrength = row.constantsIonicStrength;

    const Place pkas(row, index, ComponentInput::Pkas);
    if (isBlank(pkas.text())) {
        pkas.refuse("the component has no pKa values; type them, e.g. 4.76 or 2.15, 7.20, 12.35");
    }
    try {
        component.acid.pks = parsePkaList(pkas.text());
    } catch (const Failure&) {
        std::throw_with_nested(
            pkas.failure(quoted(pkas.text()) + " is not a list of numbers separated by commas"));
    }
    // parsePkaList uses parseNumber directly, without Place::number(), so infinities and NaN have
    // to be caught here.
    for (double pK : component.acid.pks) {
        if (!std::isfinite(pK)) {
            pkas.refuse(quoted(pkas.text()) + " holds a value that is not finite");
        }
    }
    // Only the upper limit needs a test, since parsePkaList returns at least one value or throws.
    if (component.acid.pks.size() > maxPkas) {
        pkas.refuse("takes 1 to " + std::to_string(maxPkas) + " values, not " +
                    std::to_string(component.acid.pks.size()));
    }

    component.acid.charge =
        static_cast<int>(Place(row, index, ComponentInput::Charge).whole(-maxCharge, maxCharge));
    component.acid.concentration = Place(row, index, ComponentInput::Concentration).positive();

    const Place equivalents(row, index, ComponentInput::BaseEquivalents);
    component.baseEquivalents = equivalents.number();
    // This can be asked only after the pKa values are in place, because the limit comes from the
    // acid's proton count. One proton and four acid molecules per unit give a limit of 4, three
    // protons and one molecule a limit of 3.
    const double most = component.maxEquivalents();
    if (component.baseEquivalents < 0 || component.baseEquivalents > most) {
        equivalents.refuse("must lie from 0 to " + shortestText(most) +
                           " (the protons of the substance), not " +
                           shortestText(component.baseEquivalents));
    }
    // Turns -0 into 0: "-0" passes the range test above, since -0 < 0 is false.
    component.baseEquivalents += 0.0;
    return component;
}

// The titrant's components and strong acid and base, as sample.h means a sample's. Its cells
// are not the sample's: a failure names the component and column in words alone.
Sample readTitrantSolution(const TitrationForm& form) {
    Sample titrant;
    const std::size_t rows = form.titrantComponentCount();
    // The count is checked before any row is read, so too many components are reported ahead of
    // errors within them.
    if (rows > maxComponents) {
        throw InputFailure(std::nullopt, "the titrant holds " + std::to_string(rows) +
                                             " components; it may hold at most " +
                                             std::to_string(maxComponents));
    }
    for (std::size_t row = 0; row < rows; ++row) {
        try {
            titrant.components.push_back(readComponent(form.titrantComponent(row), row));
        } catch (const InputFailure& failure) {
            // The caught failure names a cell by row and column, which would point into the
            // sample's table. The new one carries no cell and says "Titrant component 2, Charge:
            // ..." instead, with the first failure nested as its cause.
            std::throw_with_nested(
                InputFailure(std::nullopt, "Titrant " + lowerFirst(failure.message())));
        }
    }
    titrant.strongAcid =
        Place("Titrant strong acid, HCl (mol/L)", form.titrantText(TitrationInput::StrongAcid))
            .notNegative();
    titrant.strongBase =
        Place("Titrant strong base, NaOH (mol/L)", form.titrantText(TitrationInput::StrongBase))
            .notNegative();
    // Comparing with zero is enough here because notNegative() has already refused anything below
    // it.
    if (titrant.components.empty() && titrant.strongAcid == 0 && titrant.strongBase == 0) {
        throw InputFailure(std::nullopt, "the titrant solution holds nothing; add a component "
                                         "or a strong acid or base");
    }
    return titrant;
}

} // namespace

// readTitrantSolution asks only for rows below titrantComponentCount(), so a form that reports
// components must override this.
ComponentRow TitrationForm::titrantComponent(std::size_t) const {
    throw std::logic_error("a form without titrant components was asked for one");
}

// With "0" for both fields, a form that does not override this reads as having no strong acid or
// base in its titrant.
std::string TitrationForm::titrantText(TitrationInput) const {
    return "0";
}

// These labels open the failure messages built by Place, so a change of wording here shows up
// there too. The throw after the switch is reached only by a value outside the enumeration.
std::string_view inputLabel(TitrationInput input) {
    switch (input) {
    case TitrationInput::StrongAcid:
        return "Strong acid, HCl (mol/L)";
    case TitrationInput::StrongBase:
        return "Strong base, NaOH (mol/L)";
    case TitrationInput::SampleVolume:
        return "Sample volume (mL)";
    case TitrationInput::TitrantConcentration:
        return "Titrant concentration (mol/L)";
    case TitrationInput::FinalVolume:
        return "Final volume (mL)";
    case TitrationInput::Points:
        return "Number of points";
    case TitrationInput::PKw:
        return "pKw";
    }
    throw std::logic_error("unknown titration input");
}

std::string_view defaultText(TitrationInput input) {
    switch (input) {
    case TitrationInput::StrongAcid:
    case TitrationInput::StrongBase:
        return "0";
    case TitrationInput::SampleVolume:
        return "25";
    case TitrationInput::TitrantConcentration:
        return "0.1";
    case TitrationInput::FinalVolume:
        return "";
    case TitrationInput::Points:
        return "501";
    case TitrationInput::PKw:
        return "14.00";
    }
    throw std::logic_error("unknown titration input");
}

std::string_view inputLabel(ComponentInput input) {
    switch (input) {
    case ComponentInput::Pkas:
        return "pKa values";
    case ComponentInput::Charge:
        return "Charge";
    case ComponentInput::Concentration:
        return "C (mol/L)";
    case ComponentInput::BaseEquivalents:
        return "Base equivalents";
    }
    throw std::logic_error("unknown component input");
}

// The reference is to the row's own member, so it is valid only while the row lives.
const std::string& ComponentRow::text(ComponentInput input) const {
    switch (input) {
    case ComponentInput::Pkas:
        return pkas;
    case ComponentInput::Charge:
        return charge;
    case ComponentInput::Concentration:
        return concentration;
    case ComponentInput::BaseEquivalents:
        return baseEquivalents;
    }
    throw std::logic_error("unknown component input");
}

// std::as_const selects the const overload; without it this function would call itself forever.
// Casting the const away is allowed because the row is not const here.
std::string& ComponentRow::text(ComponentInput input) {
    return const_cast<std::string&>(std::as_const(*this).text(input));
}

namespace {

// The shortest text without a point a whole number needs not: "0", "2", "0.1".
std::string rowNumber(double value) {
    // "2.0" becomes "2", while "0.1" has no ".0" at its end and stays whole.
    std::string text = shortestText(value);
    if (text.ends_with(".0")) {
        text.resize(text.size() - 2);
    }
    return text;
}

} // namespace

// The reverse of readComponent: it writes the texts that function reads, and carries the name,
// units and ionic strength across unchanged, as they have no cell of their own.
ComponentRow componentRow(const SampleComponent& component) {
    ComponentRow row;
    row.name = component.name;
    row.acidUnits = component.acidUnits;
    row.constantsIonicStrength = component.constantsIonicStrength;
    row.pkas = pkaListText(component.acid.pks);
    row.charge = std::to_string(component.acid.charge);
    row.concentration = rowNumber(component.acid.concentration);
    row.baseEquivalents = rowNumber(component.baseEquivalents);
    return row;
}

std::vector<double> parsePkaList(std::string_view text) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        throw Failure(FailureKind::Value, "the pKa list is empty");
    }
    std::vector<double> pks;
    std::size_t at = 0;
    while (true) {
        // Without a further comma, find returns npos and min turns it into the end of the text.
        // For "2.15, 7.20" the first piece ends at 4 and the next starts at 5; its leading space
        // is trimmed by parseNumber.
        const std::size_t end = std::min(text.find(',', at), text.size());
        pks.push_back(parseNumber(text.substr(at, end - at)));
        // The last piece is parsed before this test, so a trailing comma, as in "4.76,", leaves an
        // empty piece that parseNumber refuses.
        if (end == text.size()) {
            return pks;
        }
        at = end + 1;
    }
}

std::string pkaListText(const std::vector<double>& pks) {
    std::string text;
    for (std::size_t k = 0; k < pks.size(); ++k) {
        text += k == 0 ? "" : ", ";
        text += shortestText(pks[k]);
    }
    return text;
}

// `setup` is taken by value because its sample is overwritten here; the caller's setup stays as it
// was.
double lastEquivalenceVolume(const Sample& sample, TitrationSetup setup) {
    setup.sample = sampleSolution(sample);
    if (setup.titrant == Titrant::Solution) {
        // A titrant that cannot titrate the sample is refused as the chemistry refuses it.
        try {
            checkTitration(setup);
        } catch (const Failure& failure) {
            // Turns a failure of the chemistry into an InputFailure with the same message, tied to
            // no field because the sample and titrant are at fault together.
            std::throw_with_nested(InputFailure(std::nullopt, failure.message()));
        }
    }
    const std::vector<StoichiometricVolume> levels = stoichiometricVolumes(setup).equivalence;
    // In order of volume: the last is the furthest the titrant goes.
    return levels.empty() ? 0.0 : levels.back().volume;
}

// Reads the form from top to bottom and throws at the first entry it cannot accept, so a request
// is returned only when every entry it reads has passed.
TitrationRequest readTitrationRequest(const TitrationForm& form) {
    TitrationRequest request;
    Sample& sample = request.sample;
    const std::size_t rows = form.componentCount();
    if (rows > maxComponents) {
        throw InputFailure(std::nullopt, "the sample holds " + std::to_string(rows) +
                                             " components; it may hold at most " +
                                             std::to_string(maxComponents));
    }
    for (std::size_t row = 0; row < rows; ++row) {
        sample.components.push_back(readComponent(form.component(row), row));
    }
    sample.strongAcid = Place(form, TitrationInput::StrongAcid).notNegative();
    sample.strongBase = Place(form, TitrationInput::StrongBase).notNegative();

    TitrationSetup& setup = request.setup;
    setup.sampleVolume = Place(form, TitrationInput::SampleVolume).positive();
    setup.titrant = form.titrant();
    // Only the fields of the chosen titrant are read, so a bad text in the concentration field
    // does not matter when the titrant is a solution.
    if (setup.titrant == Titrant::Solution) {
        request.titrant = readTitrantSolution(form);
        setup.titrantSolution = sampleSolution(request.titrant);
    } else {
        setup.titrantConcentration = Place(form, TitrationInput::TitrantConcentration).positive();
    }

    const Place finalVolume(form, TitrationInput::FinalVolume);
    if (isBlank(finalVolume.text())) {
        // Needs the sample's components, strong acid and base and the titrant, so all of these are
        // read before the final volume.
        const double last = lastEquivalenceVolume(sample, setup);
        if (!(last > 0)) {
            finalVolume.refuse("this titrant reaches no equivalence point; enter a final volume");
        }
        // Goes half as far again as the last equivalence point, so the curve runs on past it: 25
        // mL gives 37.5 mL. The flag records that the volume was calculated, not typed.
        request.finalVolume = 1.5 * last;
        request.finalVolumeDefaulted = true;
    } else {
        request.finalVolume = finalVolume.positive();
    }

    // At least two points are required. The cast is exact because whole() lets no fraction
    // through.
    request.points = static_cast<std::size_t>(
        Place(form, TitrationInput::Points).whole(2, static_cast<double>(maxPoints)));

    sample.pKw = Place(form, TitrationInput::PKw).number();
    sample.activity = form.activity();
    // Has to follow the two assignments above, because sampleSolution copies pKw and the activity
    // model into the solution.
    setup.sample = sampleSolution(sample);
    // The titrant solution was built before pKw and the activity model were read, so both are set
    // again here to make the two solutions share them.
    setup.titrantSolution.pKw = sample.pKw;
    setup.titrantSolution.activity = sample.activity;
    return request;
}

} // namespace corvane
