// SPDX-License-Identifier: GPL-3.0-or-later
// The titration window with a titrant that is a solution of components, as a new user
// titrates HCl with ammonia; a titrant that cannot titrate its sample; and the sample's log
// concentration chart beside its buffer capacity.

#include "data/acid_library.h"
#include "ui/titration/log_concentration_chart.h"
#include "ui/titration/sample_panel.h"
#include "ui/titration/titrant_panel.h"
#include "ui/titration/titration_charts.h"
#include "tools_fixture.h"

#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <cmath>

namespace corvane {
namespace {

using testing::ToolsTest;

class TitrantSolution : public ToolsTest {
protected:
    static QStringList tableRow(QTableWidget& table, int row) {
        QStringList cells;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem* item = table.item(row, column);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }

    // Adds the library's `name` to the titrant's list with `equivalents` of base, as a user
    // picks it and types into its last cell.
    static void addToTitrant(TitrationWindow& window, const char* name, const char* equivalents) {
        SamplePanel& titrant = window.titrantSolutionPanel();
        const LibraryAcid* acid = findAcid(name);
        ASSERT_NE(acid, nullptr) << name;
        titrant.addFromLibrary(*acid);
        const int row = titrant.table().rowCount() - 1;
        titrant.table()
            .item(row, 1 + static_cast<int>(ComponentInput::BaseEquivalents))
            ->setText(QString::fromLatin1(equivalents));
    }
};

// 25 mL of 0.1 M HCl with 0.1 M ammonia (ammonium that has given its proton to base): the
// acid is used up at 25 mL, where the flask is 0.05 M NH4Cl, pH 5.28 (h^2 + Ka h = Ka C,
// Ka = 10^-9.25); the curve runs to 1.5 x 25 = 37.5 mL.
TEST_F(TitrantSolution, HydrochloricAcidWithAmmonia) {
    TitrationWindow& window = titration();
    QLineEdit& concentration = window.field(TitrationInput::TitrantConcentration);
    EXPECT_TRUE(concentration.isVisibleTo(&window));
    EXPECT_FALSE(window.titrantSolutionPanel().isVisibleTo(&window));

    type(window.field(TitrationInput::StrongAcid), QStringLiteral("0.1"));
    choose(window.titrantChoice(), QStringLiteral("Solution of components"));
    EXPECT_EQ(window.titrantPanel().titrant(), Titrant::Solution);
    EXPECT_FALSE(concentration.isVisibleTo(&window));
    EXPECT_TRUE(window.titrantSolutionPanel().isVisibleTo(&window));
    addToTitrant(window, "ammonium", "1");
    EXPECT_EQ(tableRow(window.titrantSolutionPanel().table(), 0).value(0), "ammonium");

    ASSERT_TRUE(calculate(window)) << errors.text();
    EXPECT_EQ(window.sampleSummary().text(), "Sample pH 1.00");
    QTableWidget& points = window.equivalenceTable();
    ASSERT_GE(points.rowCount(), 1);
    EXPECT_EQ(tableRow(points, 0), (QStringList{"Equivalence 1", "25", "5.28"}));
    EXPECT_EQ(window.results()->request.finalVolume, 37.5);
    EXPECT_EQ(window.results()->request.setup.titrantSolution.acids.size(), 1u);

    // Strong base again: the list stays, unused, and the concentration comes back.
    choose(window.titrantChoice(), QStringLiteral("Strong base (NaOH)"));
    EXPECT_TRUE(concentration.isVisibleTo(&window));
    EXPECT_FALSE(window.titrantSolutionPanel().isVisibleTo(&window));
    EXPECT_EQ(window.titrantSolutionPanel().componentCount(), 1u);
}

// Acetic acid added to acetic acid never reaches an equivalence point: the window says so
// under the inputs and draws nothing.
TEST_F(TitrantSolution, ATitrantThatCannotTitrateIsNamedNotDrawn) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    choose(window.titrantChoice(), QStringLiteral("Solution of components"));
    addToTitrant(window, "acetic", "0");
    EXPECT_FALSE(calculate(window));
    EXPECT_NE(errors.text().find("the titrant cannot titrate this sample"), std::string::npos)
        << errors.text();
    EXPECT_TRUE(window.notes().text().contains("the titrant cannot titrate this sample"))
        << window.notes().text().toStdString();
    EXPECT_FALSE(window.results().has_value());
    EXPECT_TRUE(window.status().startsWith("Not calculated"));
}

// 0.1 M phosphoric acid: the log concentration chart beside the buffer capacity holds its
// four species and water's two lines over pH 0 ... 14, the system points (pKa, log 0.1) and
// the sample's pH, 1.63 (h^2 + Ka1 h = Ka1 C, Ka1 = 10^-2.15: h = 0.02329).
TEST_F(TitrantSolution, SampleLogConcentrationChartBesideTheBufferCapacity) {
    enterPkas(QStringLiteral("3 pKas"),
              {QStringLiteral("2.15"), QStringLiteral("7.20"), QStringLiteral("12.35")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    LogConcentrationChart& chart = window.charts().logChart();
    EXPECT_TRUE(chart.isVisibleTo(&window));
    ASSERT_EQ(chart.lines().size(), 6u);
    EXPECT_EQ(chart.lines()[3]->name(), "H3A");
    EXPECT_EQ(chart.lines()[3]->count(), 701);
    const double ka = std::pow(10.0, -2.15);
    const double h = (-ka + std::sqrt(ka * ka + 4 * ka * 0.1)) / 2;
    ASSERT_EQ(chart.phMarker().count(), 2);
    EXPECT_NEAR(chart.phMarker().at(0).x(), -std::log10(h), 3e-6);
    EXPECT_EQ(chart.phMarker().at(0).x(), window.results()->sample.pH);
    EXPECT_EQ(chart.systemPoints().count(), 3);
    EXPECT_EQ(chart.systemPoints().at(1), QPointF(7.2, -1));
    EXPECT_EQ(chart.chart().title(), "Sample's log concentrations");

    type(window.field(TitrationInput::SampleVolume), QStringLiteral("20"));
    EXPECT_EQ(chart.chart().title(), "Sample's log concentrations (out of date)");
}

} // namespace
} // namespace corvane
