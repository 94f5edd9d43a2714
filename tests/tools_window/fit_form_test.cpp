// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's inputs read without a window: sigmas and exclusions as typed, the ticked boxes by
// name, failures that name the input; and the heading a saved report opens with.

#include "form/fit_form.h"
#include "form/fit_report_heading.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace corvane {
namespace {

// Checks how typed fit inputs become a fit problem, and the texts that surround a fit: parameter
// names, hints after a failure and the report heading. TypedFit replaces the window with a map of
// texts and a set of ticked names, which a test edits before passing it to readFitProblem with the
// diprotic sample and generated points.
struct TypedFit final : FitForm {
    // These defaults are accepted as they stand, so a test changes only the input it is about.
    // Every input needs an entry, since text() looks it up with at(), which throws on a missing
    // key.
    std::map<FitInput, std::string> texts{
        {FitInput::SigmaPh, "0.02"}, {FitInput::SigmaVolume, "0"}, {FitInput::Excluded, ""}};
    std::set<std::string> boxes;
    std::string text(FitInput input) const override { return texts.at(input); }
    bool ticked(std::string_view name) const override { return boxes.contains(std::string(name)); }
};

TitrationSetup diprotic() {
    TitrationSetup setup;
    setup.sample.acids = {AcidComponent{{2.15, 7.2}, 0, 0.1}};
    setup.sampleVolume = 25;
    setup.titrantConcentration = 0.1;
    return setup;
}

std::vector<analysis::MeasuredPoint> points(std::size_t count) {
    std::vector<analysis::MeasuredPoint> list;
    for (std::size_t i = 0; i < count; ++i) {
        // The last value counts from one: points(6) numbers its points 1 to 6, while the first
        // value runs from 0 to 5 and the second from 3.0 to 3.5.
        list.push_back({static_cast<double>(i), 3.0 + 0.1 * static_cast<double>(i), i + 1});
    }
    return list;
}

TEST(FitForm, OffersEveryQuantityByTheNamesTheCalculatorTakes) {
    // The sample's two constants give pKa1 and pKa2; comparing whole vectors fixes the order as
    // well as the names.
    EXPECT_EQ(offeredParameterNames(diprotic()),
              (std::vector<std::string>{"pKa1", "pKa2", "C", "base", "acid", "titrant", "offset"}));
}

TEST(FitForm, ReadsSigmasExclusionsAndTickedBoxes) {
    TypedFit form;
    form.boxes = {"pKa2", "titrant"};
    // Exclusions count from one and ranges include both ends: 2 sets flag 1, and 4-5 sets flags 3
    // and 4. The spaces are part of the check.
    form.texts[FitInput::Excluded] = " 2, 4-5 ";
    const analysis::FitProblem problem = readFitProblem(form, diprotic(), points(6), "run.csv");
    EXPECT_EQ(problem.options.sigmaPh, 0.02);
    EXPECT_EQ(problem.options.sigmaVolume, 0.0);
    ASSERT_EQ(problem.titrations.size(), 1u);
    EXPECT_EQ(problem.titrations[0].label, "run.csv");
    EXPECT_EQ(problem.titrations[0].excluded,
              (std::vector<bool>{false, true, false, true, true, false}));
    ASSERT_EQ(problem.free.size(), 2u);
    EXPECT_EQ(problem.free[0], (analysis::FreeParameter{analysis::FitQuantity::Pka, 0, 1, 0}));
    EXPECT_EQ(problem.free[1].quantity, analysis::FitQuantity::TitrantConcentration);
}

TEST(FitForm, FailuresNameTheInput) {
    // Each case spoils one input and leaves the others at their defaults, so the message can only
    // concern that input. The 9 is a well-formed number but lies beyond the six points.
    const struct {
        FitInput input;
        const char* text;
        const char* message;
    } cases[] = {
        {FitInput::SigmaPh, "0,01", "sigma pH: Not a float"},
        {FitInput::SigmaVolume, "", "sigma V: Not a float"},
        {FitInput::Excluded, "9", "Exclude points: "},
    };
    for (const auto& c : cases) {
        TypedFit form;
        form.texts[c.input] = c.text;
        try {
            readFitProblem(form, diprotic(), points(6), "run.csv");
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), FailureKind::Value);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and the rest of the message may vary.
            EXPECT_EQ(failure.message().rfind(c.message, 0), 0u) << failure.message();
        }
    }
}

TEST(FitForm, ATooSmallFitSaysWhatToTry) {
    EXPECT_NE(whatToTryNext(FailureKind::Fit, "3 free parameter(s) need at least 4 points")
                  .find("fewer free parameters"),
              std::string::npos);
    EXPECT_NE(whatToTryNext(FailureKind::Fit, "the weights of the points did not settle")
                  .find("sigma V = 0"),
              std::string::npos);
    // A failure of kind Data gets an empty hint, unlike the two Fit failures above.
    EXPECT_EQ(whatToTryNext(FailureKind::Data, "no measured titration is loaded: load one to fit"),
              "");
}

TEST(FitReportHeading, NamesProgramDateFileSampleAndTitrant) {
    TitrationRequest request;
    SampleComponent acetic;
    acetic.name = "acetic";
    acetic.acid = AcidComponent{{4.76}, 0, 0.1};
    request.sample.components = {acetic};
    request.setup.sampleVolume = 25;
    request.setup.titrant = Titrant::StrongBase;
    request.setup.titrantConcentration = 0.1;
    // Version and date are passed in as arguments, which lets the whole heading be compared
    // exactly. The strong acid, strong base and activities are not set here, so their part of the
    // text comes from the request's defaults.
    EXPECT_EQ(fitReportHeading(request, "run.csv", "1.1", "2026-12-16 13:40 UTC"),
              "Corvane 1.1 fit report\n"
              "Date: 2026-12-16 13:40 UTC\n"
              "Data file: run.csv\n"
              "Sample: 25 mL; acetic (pKa 4.76; 0.1 mol/L); strong acid 0 mol/L; strong base 0 "
              "mol/L; activities ideal\n"
              "Titrant: strong base (NaOH) 0.1 mol/L\n");
}

} // namespace
} // namespace corvane
