// SPDX-License-Identifier: GPL-3.0-or-later
// Export data… and Copy data: the plotted fractions as a table, written through the checked
// save or put on the clipboard.

#include "captured_errors.h"
#include "desktop/dialogs.h"
#include "plot/plot_window.h"
#include "plot/plot_windows.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>
#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::CapturedErrors;

double parsed(const QString& text) {
    const std::string s = text.toStdString();
    double value = std::nan("");
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    EXPECT_TRUE(ec == std::errc{} && end == s.data() + s.size()) << "not a number: " << s;
    return value;
}

// A window for pKa 4.76 drawn `times` times, and a folder for the exports.
class DataExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialogs::resetSeam();
        ASSERT_TRUE(directory_.isValid());
    }
    void TearDown() override { dialogs::resetSeam(); }

    PlotWindow& window(int times) {
        for (int i = 0; i < times; ++i) {
            plots_.draw(std::vector{4.76});
        }
        PlotWindow* drawn = plots_.find("pk1: 4.76\t ");
        EXPECT_NE(drawn, nullptr);
        return *drawn;
    }

    // Exports through the toolbar's action with the dialog answered `fileName` (nothing:
    // cancelled); returns the warning box's text, empty when none came up.
    QString exportAs(PlotWindow& window, std::optional<QString> fileName) {
        dialogs::resetSeam();
        dialogs::setNextFileName(std::move(fileName));
        dialogs::setNextAnswer(QMessageBox::Ok);
        window.exportDataAction().trigger();
        const std::optional<dialogs::MessageShown> box = dialogs::lastMessage();
        if (!box) {
            return {};
        }
        EXPECT_EQ(box->icon, QMessageBox::Warning);
        EXPECT_EQ(box->title, "Export data");
        return box->text;
    }

    QByteArray contents(const QString& name) {
        QFile file(directory_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    QTemporaryDir directory_;
    PlotWindows plots_;
};

// The closed forms of a monoprotic acid of pKa 4.76:
//   A = 1 / (1 + 10^(4.76 - pH)), H1A = 1 / (1 + 10^(pH - 4.76)).
// At pH 0: 10^4.76 = 57543.9937, so A = 1 / 57544.9937 = 1.73777063e-5 and
// H1A = 57543.9937 / 57544.9937 = 0.99998262229.
// At pH 13.9: 10^-9.14 = 7.2443596e-10, so A = 1 / (1 + 7.2443596e-10) = 0.99999999927556
// and H1A = 7.2443596e-10 / (1 + 7.2443596e-10) = 7.2443596e-10 to eight digits.
TEST_F(DataExportTest, OnePkaGivesAPhColumnAndOneColumnPerCurve) {
    PlotWindow& plot = window(1);
    EXPECT_EQ(exportAs(plot, directory_.filePath("data")), "");
    const std::optional<dialogs::SaveRequest> request = dialogs::lastSaveRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->caption, "Export data");
    EXPECT_EQ(request->nameFilters, QStringList{"CSV table (*.csv)"});
    EXPECT_EQ(request->suggestedPath, "corvane-data.csv");
    EXPECT_FALSE(QFile::exists(directory_.filePath("data"))) << "the suffix is added";

    const QByteArray bytes = contents("data.csv");
    ASSERT_TRUE(bytes.endsWith('\n'));
    EXPECT_FALSE(bytes.contains('\r'));
    const QStringList rows = QString::fromUtf8(bytes).split('\n');
    ASSERT_EQ(rows.size(), 1 + 140 + 1) << "header, pH 0.0 ... 13.9, nothing after the last \\n";
    EXPECT_EQ(rows[0], "pH,A,H1A");
    EXPECT_EQ(rows.back(), "");

    const QStringList first = rows[1].split(',');
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], "0.0");
    EXPECT_NEAR(parsed(first[1]), 1.73777063e-5, 1e-13);
    EXPECT_NEAR(parsed(first[2]), 0.99998262229, 1e-11);
    const QStringList last = rows[140].split(',');
    ASSERT_EQ(last.size(), 3);
    EXPECT_NEAR(parsed(last[0]), 13.9, 1e-12);
    EXPECT_NEAR(parsed(last[1]), 0.99999999927556, 1e-13);
    EXPECT_NEAR(parsed(last[2]), 7.2443596e-10, 1e-16);

    // Every row against the closed forms, and every number read back is exactly the point
    // the chart draws.
    const QList<QAbstractSeries*> series = plot.chart().series();
    ASSERT_EQ(series.size(), 2);
    for (int k = 0; k < 140; ++k) {
        SCOPED_TRACE(k);
        const QStringList fields = rows[1 + k].split(',');
        ASSERT_EQ(fields.size(), 3);
        const double pH = parsed(fields[0]);
        EXPECT_NEAR(pH, k / 10.0, 1e-12);
        EXPECT_NEAR(parsed(fields[1]), 1.0 / (1.0 + std::pow(10.0, 4.76 - pH)), 1e-12);
        EXPECT_NEAR(parsed(fields[2]), 1.0 / (1.0 + std::pow(10.0, pH - 4.76)), 1e-12);
        for (int c = 0; c < 2; ++c) {
            const QPointF point = static_cast<QLineSeries*>(series[c])->at(k);
            EXPECT_EQ(pH, point.x());
            EXPECT_EQ(parsed(fields[1 + c]), point.y());
        }
    }
}

TEST_F(DataExportTest, AReusedWindowKeepsEveryColumnAndTheLogViewExportsTheFractions) {
    PlotWindow& plot = window(2);
    EXPECT_EQ(exportAs(plot, directory_.filePath("twice.csv")), "");
    const QByteArray twice = contents("twice.csv");
    const QStringList rows = QString::fromUtf8(twice).split('\n');
    EXPECT_EQ(rows[0], "pH,A,H1A,A,H1A");
    const QStringList first = rows[1].split(',');
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first[1], first[3]);
    EXPECT_EQ(first[2], first[4]);

    plot.logScaleAction().trigger();
    plot.pkaLinesAction().trigger();
    EXPECT_EQ(exportAs(plot, directory_.filePath("log.csv")), "");
    EXPECT_EQ(contents("log.csv"), twice);
}

TEST_F(DataExportTest, ACancelledDialogWritesNothing) {
    PlotWindow& plot = window(1);
    CapturedErrors errors;
    EXPECT_EQ(exportAs(plot, std::nullopt), "");
    EXPECT_TRUE(QDir(directory_.path()).isEmpty());
    EXPECT_EQ(errors.text(), "");
}

TEST_F(DataExportTest, AFailedExportIsReportedAndWritesNothing) {
    PlotWindow& plot = window(1);
    // A folder already holds the name: nothing may replace it, not even as root.
    const QString taken = directory_.filePath("taken.csv");
    ASSERT_TRUE(QDir().mkdir(taken));
    const std::vector<QString> fileNames{directory_.filePath("no/such/folder/data.csv"), taken};
    for (const QString& fileName : fileNames) {
        SCOPED_TRACE(fileName.toStdString());
        CapturedErrors errors;
        const QString warning = exportAs(plot, fileName);
        EXPECT_TRUE(warning.startsWith("file error: could not save \"" +
                                       QDir::toNativeSeparators(fileName) + "\": "))
            << warning.toStdString();
        EXPECT_EQ(errors.text(), warning.toStdString() + "\n");
    }
    EXPECT_FALSE(QFile::exists(directory_.filePath("no")));
    EXPECT_TRUE(QFileInfo(taken).isDir());
    EXPECT_EQ(
        QDir(directory_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"taken.csv"})
        << "temporary files left";
}

TEST_F(DataExportTest, CopyPutsTheSameTableTabSeparatedOnTheClipboard) {
    PlotWindow& plot = window(2);
    QApplication::clipboard()->clear();
    plot.copyDataAction().trigger();
    const QString copied = QApplication::clipboard()->text();
    const QStringList rows = copied.split('\n');
    ASSERT_EQ(rows.size(), 142);
    EXPECT_EQ(rows[0], "pH\tA\tH1A\tA\tH1A");
    EXPECT_EQ(rows[1].split('\t')[0], "0.0");
    EXPECT_FALSE(copied.contains(','));

    // The same numbers as the exported file: no label holds a comma or a tab.
    EXPECT_EQ(exportAs(plot, directory_.filePath("data.csv")), "");
    EXPECT_EQ(QString(copied).replace('\t', ','), QString::fromUtf8(contents("data.csv")));
}

} // namespace
} // namespace corvane
