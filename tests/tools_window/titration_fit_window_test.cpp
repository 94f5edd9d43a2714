// SPDX-License-Identifier: GPL-3.0-or-later
// The titration window's measured data and fit, as a user works them: a file loaded by the
// button or dropped on the window, its points over the curve, the fit of ticked parameters,
// the fitted curve until an input changes, "Use fitted values" into the main form, and the
// report and points saved.

#include "closed_form_titration.h"
#include "ui/titration/fit_panel.h"
#include "ui/titration/measured_data_panel.h"
#include "ui/titration/ph_curve_chart.h"
#include "tools_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineSeries>
#include <QMimeData>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <fstream>

namespace corvane {
namespace {

using testing::ClosedFormTitration;
using testing::ToolsTest;

// 25 mL of 0.1 M acetic acid (pKa 4.76) with 0.1 M NaOH, the window's defaults but for the
// pKa, from the closed form V(pH), written with every digit.
const ClosedFormTitration acetic{{4.76}, 0, 0.1, 25, 0.1};

class TitrationFit : public ToolsTest {
protected:
    QString writeFile(const QString& name, const std::string& text) {
        const QString path = folder.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << text;
        return path;
    }
    QString writeAcetic(const QString& name, double step) {
        std::string text = "V (mL),pH\n";
        for (const auto& point : acetic.points(3.0, 11.5, step)) {
            char line[96];
            std::snprintf(line, sizeof line, "%.17g,%.17g\n", point.volume, point.pH);
            text += line;
        }
        return writeFile(name, text);
    }
    static QString readAll(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir folder;
};

TEST_F(TitrationFit, LoadFitUseAndSave) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.5")});
    TitrationWindow& window = titration();
    const std::size_t count = acetic.points(3.0, 11.5, 0.1).size();

    dialogs::setNextOpenFileName(writeAcetic("acetic.csv", 0.1));
    click(&window.measuredPanel().loadButton());
    ASSERT_TRUE(errors.text().empty()) << errors.text();
    EXPECT_EQ(window.phChart().measuredSeries().count(), static_cast<int>(count));
    EXPECT_TRUE(window.measuredPanel().summary().contains(QString::number(count) + " points"));

    FitPanel& fit = window.fitPanel();
    ASSERT_NE(fit.parameterBox("pKa1"), nullptr);
    EXPECT_TRUE(fit.parameterBox("pKa1")->isChecked());
    ASSERT_NE(fit.parameterBox("C"), nullptr);
    EXPECT_FALSE(fit.parameterBox("C")->isChecked());
    fit.parameterBox("C")->setChecked(true);
    click(&fit.fitButton());
    ASSERT_TRUE(errors.text().empty()) << errors.text();
    ASSERT_TRUE(fit.result());
    EXPECT_NEAR(fit.result()->parameters[0].value, 4.76, 1e-8);
    EXPECT_NEAR(fit.result()->parameters[1].value, 0.1, 1e-10);
    EXPECT_EQ(fit.resultsTable().rowCount(), 2);
    EXPECT_EQ(fit.resultsTable().item(0, 0)->text(), "pKa1");
    EXPECT_EQ(fit.residualSeries().count(), static_cast<int>(count));
    EXPECT_TRUE(window.phChart().showsFitted());

    click(&fit.useButton());
    ASSERT_TRUE(errors.text().empty()) << errors.text();
    EXPECT_EQ(app.numpKs->currentText(), "1 pKa");
    EXPECT_NEAR(app.Entrada[0]->text().toDouble(), 4.76, 1e-8);

    const QString report = folder.filePath("fit.txt");
    dialogs::setNextFileName(report);
    click(&fit.saveReportButton());
    EXPECT_TRUE(readAll(report).contains("pKa1")) << readAll(report).toStdString();
    const QString points = folder.filePath("points.csv");
    dialogs::setNextFileName(points);
    click(&fit.savePointsButton());
    const QString csv = readAll(points);
    // The calculator's `fit --residuals --format csv`: its header, then one "point" row each.
    EXPECT_TRUE(csv.startsWith("kind,name,titration,point,volume,value,standard_error,"));
    EXPECT_EQ(csv.count(QStringLiteral("\npoint,")), static_cast<int>(count));
    ASSERT_TRUE(errors.text().empty()) << errors.text();

    // A point left out keeps its row in the table, marked, with its residual.
    type(fit.excludeField(), QStringLiteral("2, 5-6"));
    click(&fit.fitButton());
    ASSERT_TRUE(errors.text().empty()) << errors.text();
    EXPECT_EQ(fit.result()->points, count - 3);
    EXPECT_TRUE(fit.result()->table[1].excluded);
    EXPECT_FALSE(fit.result()->table[2].excluded);
    type(fit.excludeField(), QStringLiteral("0-1"));
    click(&fit.fitButton());
    EXPECT_NE(errors.text().find("Exclude points: \"0-1\" does not name points"), std::string::npos)
        << errors.text();
    errors.clear();

    // An input changes: the fitted curve gives way.
    type(window.field(TitrationInput::TitrantConcentration), QStringLiteral("0.2"));
    EXPECT_FALSE(window.phChart().showsFitted());
}

TEST_F(TitrationFit, DroppedFileIsLoaded) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    const QString path = writeAcetic("dropped.csv", 0.5);
    // What the window's drop handler is given; the platform's drag itself is not simulated.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    EXPECT_TRUE(window.loadDropped(mime));
    ASSERT_TRUE(window.measuredPanel().data()) << errors.text();
    EXPECT_EQ(window.measuredPanel().data()->points.size(), acetic.points(3.0, 11.5, 0.5).size());
}

TEST_F(TitrationFit, RefusedFileAndFitWithoutDataAreNamed) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    dialogs::setNextOpenFileName(writeFile("bad.csv", "V,pH\n0,2.9\n1,x\n"));
    click(&window.measuredPanel().loadButton());
    EXPECT_NE(errors.text().find("data error"), std::string::npos) << errors.text();
    EXPECT_NE(errors.text().find("line 3"), std::string::npos) << errors.text();
    EXPECT_FALSE(window.measuredPanel().data());

    errors.clear();
    click(&window.fitPanel().fitButton());
    EXPECT_NE(errors.text().find("no measured titration is loaded"), std::string::npos)
        << errors.text();
}

// Thousands of points are fitted on a worker thread: the click returns at once.
TEST_F(TitrationFit, LongFitRunsOffTheEventLoop) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.5")});
    TitrationWindow& window = titration();
    dialogs::setNextOpenFileName(writeAcetic("long.csv", 0.002));
    click(&window.measuredPanel().loadButton());
    ASSERT_TRUE(window.measuredPanel().data());
    ASSERT_GT(window.measuredPanel().data()->points.size(), 3000u);
    FitPanel& fit = window.fitPanel();
    click(&fit.fitButton());
    EXPECT_TRUE(fit.isRunning());
    EXPECT_FALSE(fit.fitButton().isEnabled());
    fit.waitForFit();
    ASSERT_TRUE(errors.text().empty()) << errors.text();
    ASSERT_TRUE(fit.result());
    EXPECT_NEAR(fit.result()->parameters[0].value, 4.76, 1e-8);
    EXPECT_TRUE(fit.fitButton().isEnabled());
}

} // namespace
} // namespace corvane
