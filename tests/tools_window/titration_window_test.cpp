// SPDX-License-Identifier: GPL-3.0-or-later
// The solution and titration window: its defaults, titrations checked against hand-derived
// values, the Davies model, and every bad input named without losing earlier results.

#include "buffer_capacity_chart.h"
#include "ph_curve_chart.h"
#include "tools_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <algorithm>

namespace corvane {
namespace {

using testing::ToolsTest;

class Titration : public ToolsTest {
protected:
    QStringList tableRow(QTableWidget& table, int row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem* item = table.item(row, column);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }

    // The largest plotted dpH/dV between two volumes.
    static double largestSlope(PhCurveChart& chart, double from, double to) {
        double largest = -1;
        for (const QPointF& point : chart.slopeSeries().points()) {
            if (point.x() >= from && point.x() <= to) {
                largest = std::max(largest, point.y());
            }
        }
        return largest;
    }
    static double slopeAt(PhCurveChart& chart, double volume) {
        const QList<QPointF> points = chart.slopeSeries().points();
        const auto nearest = std::min_element(
            points.begin(), points.end(), [volume](const QPointF& a, const QPointF& b) {
                return std::abs(a.x() - volume) < std::abs(b.x() - volume);
            });
        return nearest == points.end() ? -1 : nearest->y();
    }
};

TEST_F(Titration, OpensWithItsDefaults) {
    TitrationWindow& window = titration();
    const std::vector<std::pair<TitrationInput, QString>> defaults{
        {TitrationInput::Charge, "0"},
        {TitrationInput::Concentration, "0.1"},
        {TitrationInput::BaseEquivalents, "0"},
        {TitrationInput::SampleVolume, "25"},
        {TitrationInput::TitrantConcentration, "0.1"},
        {TitrationInput::FinalVolume, ""},
        {TitrationInput::Points, "501"},
        {TitrationInput::PKw, "14.00"}};
    for (const auto& [input, text] : defaults) {
        EXPECT_EQ(window.field(input).text(), text) << inputLabel(input);
        EXPECT_TRUE(window.fieldNote(input).text().isEmpty());
    }
    // Units in the labels.
    EXPECT_NE(inputLabel(TitrationInput::Concentration).find("(mol/L)"), std::string::npos);
    EXPECT_NE(inputLabel(TitrationInput::SampleVolume).find("(mL)"), std::string::npos);
    EXPECT_NE(inputLabel(TitrationInput::FinalVolume).find("(mL)"), std::string::npos);
    EXPECT_EQ(window.titrantChoice().currentText(), "Strong base (NaOH)");
    EXPECT_EQ(window.activityChoice().currentText(), "None (ideal)");
    EXPECT_FALSE(window.slopeChoice().isChecked());
    EXPECT_FALSE(window.saveButton().isEnabled());
    EXPECT_FALSE(window.copyButton().isEnabled());
    EXPECT_FALSE(window.results().has_value());
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(Titration, AceticAcidReachesEquivalenceAt25MillilitresNearPh873) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();

    EXPECT_EQ(window.pkasUsed().text(), "pKa values used (main window): 4.76");
    // 0.1 M acetic acid: h = (-Ka + sqrt(Ka^2 + 4 Ka C)) / 2 = 1.3096e-3 (Ka = 1.7378e-5),
    // pH 2.88; acetate f0 = Ka / (Ka + h) = 0.013096.
    EXPECT_EQ(window.sampleSummary().text(), "Sample pH 2.88");
    EXPECT_EQ(tableRow(window.speciesTable(), 0).mid(0, 2), (QStringList{"H1A", "0"}));
    EXPECT_EQ(tableRow(window.speciesTable(), 1).value(0), "A");
    EXPECT_EQ(tableRow(window.speciesTable(), 1).value(1), "-1");
    // Shown to four significant digits: 0.0131.
    EXPECT_NEAR(tableRow(window.speciesTable(), 1).value(3).toDouble(), 0.013096, 1e-5);

    // V_eq = 1 x 0.1 x 25 / 0.1 = 25 mL; 0.05 M acetate there: [OH-] = sqrt(Kw/Ka 0.05)
    // = 5.364e-6, pH 8.7295. Half-way, at 12.5 mL, pH = pKa = 4.76.
    QTableWidget& points = window.equivalenceTable();
    ASSERT_EQ(points.rowCount(),
              1 + static_cast<int>(window.results()->equivalences.halfEquivalence.size()));
    EXPECT_EQ(tableRow(points, 0), (QStringList{"Equivalence 1", "25.000", "8.73"}));
    if (points.rowCount() > 1) {
        EXPECT_EQ(tableRow(points, 1).value(1), "12.500");
        EXPECT_EQ(tableRow(points, 1).value(2), "4.76");
    }

    // 501 points from 0 to 1.5 x 25 = 37.5 mL, the equivalence point marked on the curve.
    PhCurveChart& chart = window.phChart();
    EXPECT_EQ(chart.phSeries().count(), 501);
    EXPECT_EQ(chart.phSeries().points().back().x(), 37.5);
    ASSERT_EQ(chart.equivalenceSeries().count(), 1);
    EXPECT_NEAR(chart.equivalenceSeries().at(0).x(), 25.0, 1e-9);
    EXPECT_NEAR(chart.equivalenceSeries().at(0).y(), 8.7295, 0.002);
    EXPECT_TRUE(window.status().contains("501 points up to 37.5 mL"));
    EXPECT_TRUE(window.saveButton().isEnabled());

    // Buffer capacity of the sample, pH 0 to 14 by 0.02. The acetic hump peaks at pH = pKa:
    // ln 10 (h + Kw/h + C/4) = 0.0576 mol/L per pH, and the view's top is 5 % above it; at
    // pH 0 water alone gives ln 10 x 1 = 2.30, off the top.
    BufferCapacityChart& buffer = window.bufferChart();
    ASSERT_EQ(buffer.betaSeries().count(), 701);
    EXPECT_NEAR(buffer.betaAxis().max(), 1.05 * 0.0576046, 1e-6);
    EXPECT_NEAR(buffer.betaSeries().at(0).y(), 2.3026, 1e-3);
}

TEST_F(Titration, SlopeShowsOnASecondAxisOnRequest) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    PhCurveChart& chart = window.phChart();
    EXPECT_FALSE(chart.slopeSeries().isVisible());
    EXPECT_FALSE(chart.slopeAxis().isVisible());

    click(&window.slopeChoice());
    EXPECT_TRUE(chart.slopeSeries().isVisible());
    EXPECT_TRUE(chart.slopeAxis().isVisible());
    EXPECT_EQ(chart.slopeAxis().alignment(), Qt::AlignRight);
    EXPECT_EQ(chart.slopeSeries().count(), 501);
    // The steepest point of the curve is the equivalence point, 25 mL.
    const QList<QPointF> slope = chart.slopeSeries().points();
    const auto steepest =
        std::max_element(slope.begin(), slope.end(), [](auto a, auto b) { return a.y() < b.y(); });
    EXPECT_NEAR(steepest->x(), 25.0, 0.1);
    EXPECT_GE(chart.slopeAxis().max(), steepest->y());

    click(&window.slopeChoice());
    EXPECT_FALSE(chart.slopeSeries().isVisible());
}

TEST_F(Titration, PhosphoricAcidShowsTwoEquivalencePoints) {
    enterPkas(QStringLiteral("3 pKas"),
              {QStringLiteral("2.15"), QStringLiteral("7.20"), QStringLiteral("12.35")});
    TitrationWindow& window = titration();
    type(window.field(TitrationInput::Concentration), QStringLiteral("0.05"));
    ASSERT_TRUE(calculate(window)) << errors.text();

    // 25 mL of 0.05 M H3PO4, 0.1 M NaOH: V_eq = k x 0.05 x 25 / 0.1 = 12.5, 25, 37.5 mL.
    // At 12.5 mL, 0.0333 M NaH2PO4: h = sqrt(K1 K2 C / (K1 + C)) = 1.92e-5, pH 4.72.
    // At 25 mL, 0.025 M Na2HPO4: h = sqrt((K2 K3 C + K2 Kw) / (K2 + C)) = 2.31e-10, pH 9.64.
    QTableWidget& points = window.equivalenceTable();
    ASSERT_GE(points.rowCount(), 3);
    EXPECT_EQ(tableRow(points, 0).mid(0, 2), (QStringList{"Equivalence 1", "12.500"}));
    EXPECT_NEAR(tableRow(points, 0).value(2).toDouble(), 4.72, 0.011);
    EXPECT_EQ(tableRow(points, 1).mid(0, 2), (QStringList{"Equivalence 2", "25.000"}));
    EXPECT_NEAR(tableRow(points, 1).value(2).toDouble(), 9.64, 0.011);
    EXPECT_EQ(tableRow(points, 2).mid(0, 2), (QStringList{"Equivalence 3", "37.500"}));

    // Visible as jumps: dpH/dV peaks at 12.5 and 25 mL, far above the buffer regions
    // half-way between (6.25, 18.75 and 31.25 mL, where pH = pKa and the curve is flattest).
    PhCurveChart& chart = window.phChart();
    EXPECT_EQ(chart.phSeries().points().back().x(), 56.25); // 1.5 x 37.5
    const double firstJump = largestSlope(chart, 11.5, 13.5);
    const double secondJump = largestSlope(chart, 24.0, 26.0);
    for (double buffer : {6.25, 18.75, 31.25}) {
        EXPECT_GT(firstJump, 5 * slopeAt(chart, buffer)) << buffer;
        EXPECT_GT(secondJump, 5 * slopeAt(chart, buffer)) << buffer;
    }
}

TEST_F(Titration, DaviesLowersThePhOfSodiumAcetate) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    // 0.1 M acetic acid with one equivalent of base: 0.1 M sodium acetate.
    type(window.field(TitrationInput::BaseEquivalents), QStringLiteral("1"));
    type(window.field(TitrationInput::FinalVolume), QStringLiteral("10"));
    ASSERT_TRUE(calculate(window)) << errors.text();
    // Ideal: [OH-] = sqrt(Kw/Ka C) (the acid formed, [HA] = [OH-], is tiny): pOH = (9.24 + 1)/2,
    // pH 8.88.
    EXPECT_EQ(window.sampleSummary().text(), "Sample pH 8.88");

    choose(window.activityChoice(), QStringLiteral("Davies"));
    ASSERT_TRUE(calculate(window)) << errors.text();
    // I = 0.1 (Na+ and acetate); log gamma = -0.509 (sqrt(0.1)/(1 + sqrt(0.1)) - 0.03)
    // = -0.1070. Ka = a(H+) gamma [A-] / [HA] and Kw = a(H+) gamma [OH-] with [HA] = [OH-]
    // give a(H+) = sqrt(Ka Kw / C) / gamma: pH = 8.88 + log gamma = 8.77.
    EXPECT_EQ(window.sampleSummary().text(), "Sample pH 8.77, ionic strength 0.1 mol/L (Davies)");
    EXPECT_NEAR(window.results()->sample.ionicStrength, 0.1, 1e-4);
    EXPECT_EQ(window.phChart().phSeries().count(), 501);
}

struct ChargedSample {
    const char* name;
    const char* acid; // from the library
    const char* equivalents;
    double pH;
};

class ChargedSamples : public Titration, public ::testing::WithParamInterface<ChargedSample> {};

// The library's charge reaches the window, and 0 equivalents is the fully protonated form
// itself: NH4+ as NH4Cl, H2Gly+ as glycine hydrochloride.
TEST_P(ChargedSamples, StartFromTheFullyProtonatedForm) {
    const LibraryAcid* acid = findAcid(GetParam().acid);
    ASSERT_NE(acid, nullptr);
    tools.chooseAcid(*acid);
    TitrationWindow& window = titration();
    EXPECT_EQ(window.field(TitrationInput::Charge).text(), "1");
    type(window.field(TitrationInput::BaseEquivalents), QString::fromUtf8(GetParam().equivalents));
    type(window.field(TitrationInput::FinalVolume), QStringLiteral("50"));
    ASSERT_TRUE(calculate(window)) << errors.text();
    EXPECT_NEAR(window.results()->sample.pH, GetParam().pH, 0.002);
}

INSTANTIATE_TEST_SUITE_P(
    Acids, ChargedSamples,
    ::testing::Values(
        // 0.1 M NH4Cl, Ka = 10^-9.25: h = sqrt(Ka C), pH = (9.25 + 1) / 2 = 5.125.
        ChargedSample{"AmmoniumChloride", "ammonium", "0", 5.125},
        // 0.1 M H2Gly+ Cl-, the first proton only (K1 = 10^-2.34 = 4.571e-3):
        // h = (-K1 + sqrt(K1^2 + 4 K1 C)) / 2 = 0.019214, pH 1.7164.
        ChargedSample{"GlycineHydrochloride", "glycine", "0", 1.7164},
        // 0.1 M zwitterion: h = sqrt((K1 K2 C + K1 Kw) / (K1 + C)) = 1.0481e-6, pH 5.9796.
        ChargedSample{"GlycineZwitterion", "glycine", "1", 5.9796}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadField {
    const char* name;
    TitrationInput input;
    const char* text;
    const char* note; // part of what the window says beside the field
};

class BadFields : public Titration, public ::testing::WithParamInterface<BadField> {};

TEST_P(BadFields, AreNamedBesideTheFieldAndKeepEarlierResults) {
    const BadField& c = GetParam();
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    const QList<QPointF> curve = window.phChart().phSeries().points();
    const QString summary = window.sampleSummary().text();

    type(window.field(TitrationInput::Points), QStringLiteral("11")); // a different curve
    type(window.field(c.input), QString::fromUtf8(c.text));
    EXPECT_FALSE(calculate(window));

    const QString note = window.fieldNote(c.input).text();
    EXPECT_TRUE(note.startsWith(QString::fromUtf8(inputLabel(c.input).data())))
        << note.toStdString();
    EXPECT_TRUE(note.contains(QString::fromUtf8(c.note))) << note.toStdString();
    EXPECT_TRUE(window.status().startsWith("Not calculated: ")) << window.status().toStdString();
    EXPECT_EQ(errors.text().rfind("value error: " + note.toStdString(), 0), 0u) << errors.text();
    // Nothing drawn half-way: the chart, the tables and the saved table are the last ones.
    EXPECT_EQ(window.phChart().phSeries().points(), curve);
    EXPECT_EQ(window.sampleSummary().text(), summary);
    EXPECT_EQ(window.results()->curve.size(), 501u);

    // Put right, the note goes and the new request is drawn.
    type(window.field(c.input), QString::fromUtf8(defaultText(c.input).data()));
    ASSERT_TRUE(calculate(window)) << errors.text();
    EXPECT_TRUE(window.fieldNote(c.input).text().isEmpty());
    EXPECT_EQ(window.phChart().phSeries().count(), c.input == TitrationInput::Points ? 501 : 11);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadFields,
    ::testing::Values(
        BadField{"ConcentrationText", TitrationInput::Concentration, "0.1 M", "is not a number"},
        BadField{"ConcentrationZero", TitrationInput::Concentration, "0", "greater than zero"},
        BadField{"ConcentrationNegative", TitrationInput::Concentration, "-0.1",
                 "greater than zero"},
        BadField{"SampleVolumeZero", TitrationInput::SampleVolume, "0", "greater than zero"},
        BadField{"SampleVolumeText", TitrationInput::SampleVolume, "abc", "is not a number"},
        BadField{"TitrantZero", TitrationInput::TitrantConcentration, "0", "greater than zero"},
        BadField{"FinalVolumeNegative", TitrationInput::FinalVolume, "-5", "greater than zero"},
        BadField{"ChargeText", TitrationInput::Charge, "one", "is not a number"},
        BadField{"EquivalentsBeyond", TitrationInput::BaseEquivalents, "2", "from 0 to 1"},
        BadField{"PointsOne", TitrationInput::Points, "1", "whole number"},
        BadField{"PkwText", TitrationInput::PKw, "x", "is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MainFormCase {
    const char* name;
    const char* count;
    const char* pKa1;
    const char* status;
};

class MainFormFaults : public Titration, public ::testing::WithParamInterface<MainFormCase> {};

TEST_P(MainFormFaults, AreNamedInTheStatusLine) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    const QString used = window.pkasUsed().text();

    enterPkas(QString::fromUtf8(GetParam().count), {QString::fromUtf8(GetParam().pKa1)});
    EXPECT_FALSE(calculate(window));
    EXPECT_TRUE(window.status().contains(GetParam().status)) << window.status().toStdString();
    for (TitrationInput input : titrationInputs) {
        EXPECT_TRUE(window.fieldNote(input).text().isEmpty());
    }
    EXPECT_EQ(errors.text().rfind("value error: main window", 0), 0u) << errors.text();
    EXPECT_EQ(window.pkasUsed().text(), used);
    EXPECT_EQ(window.phChart().phSeries().count(), 501);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormFaults,
    ::testing::Values(MainFormCase{"NotAFloat", "1 pKa", "4,76", "Not a float"},
                      MainFormCase{"NoCount", "", "4.76", "choose the number of pKa values"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
