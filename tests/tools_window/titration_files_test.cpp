// SPDX-License-Identifier: GPL-3.0-or-later
// The curve table leaving the window: saved through the checked save, copied to the
// clipboard, and the whole way a new user takes from the library to a saved table.

#include "model/number_text.h"
#include "tools_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

namespace corvane {
namespace {

using testing::ToolsTest;

class TitrationFiles : public ToolsTest {
protected:
    QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void saveTo(TitrationWindow& window, const QString& path,
                std::optional<QString> filter = std::nullopt) {
        dialogs::setNextFileName(path, std::move(filter));
        errors.clear();
        click(&window.saveButton());
    }
    QTemporaryDir folder;
};

// 25 mL of 0.1 M acetic acid, three points from 0 to 50 mL of 0.1 M NaOH.
TEST_F(TitrationFiles, SavedTableHoldsTheCurveInShortestTexts) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    type(window.field(TitrationInput::FinalVolume), QStringLiteral("50"));
    type(window.field(TitrationInput::Points), QStringLiteral("3"));
    ASSERT_TRUE(calculate(window)) << errors.text();

    const QString path = folder.filePath(QStringLiteral("acetic.csv"));
    saveTo(window, path);
    ASSERT_TRUE(errors.text().empty()) << errors.text();
    const auto request = dialogs::lastSaveRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->nameFilters.value(0), "CSV table (*.csv)");

    const QByteArray bytes = contents(path);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 5)
        << bytes.toStdString(); // header, 3 rows, nothing after the last "\n"
    EXPECT_EQ(lines[0], "V (mL),pH,dpH/dV,acid 1 A-,acid 1 HA");
    EXPECT_EQ(lines[4], "");

    // Hand values (Ka = 1.7378e-5):
    //  0 mL: h = 1.3096e-3, pH 2.8829, f0 = Ka / (Ka + h) = 0.013096;
    // 25 mL: 0.05 M acetate, pH 8.7295, f0 = 1 / (1 + h / Ka) = 1 - 1.07e-4;
    // 50 mL: 0.0333 M excess base, pH 12.5229, f0 = 1 - 1.9e-8.
    struct Row {
        const char* volume;
        double pH;
        double f0;
    };
    const Row expected[] = {
        {"0.0", 2.8829, 0.013096}, {"25.0", 8.7295, 1 - 1.07e-4}, {"50.0", 12.5229, 1.0}};
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> cells = lines[i + 1].split(',');
        ASSERT_EQ(cells.size(), 5) << lines[i + 1].toStdString();
        EXPECT_EQ(cells[0], expected[i].volume);
        EXPECT_NEAR(cells[1].toDouble(), expected[i].pH, 0.002);
        EXPECT_NEAR(cells[3].toDouble(), expected[i].f0, 2e-6);
        EXPECT_NEAR(cells[3].toDouble() + cells[4].toDouble(), 1.0, 1e-12);
        // Shortest round-trip texts: a text reads back as the number the window holds.
        const CurveRow& row = window.results()->curve[static_cast<std::size_t>(i)];
        EXPECT_EQ(cells[1].toStdString(), shortestText(row.point.pH));
        EXPECT_EQ(cells[2].toStdString(), shortestText(row.point.slope));
    }
    EXPECT_TRUE(window.status().contains("acetic.csv"));
}

// A spreadsheet pastes tab-separated text into its columns: the same table as the saved
// file, with tabs between the cells.
TEST_F(TitrationFiles, CopyPutsTheSameTableTabSeparatedOnTheClipboard) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    const QString path = folder.filePath(QStringLiteral("table.csv"));
    saveTo(window, path);
    QGuiApplication::clipboard()->clear();

    click(&window.copyButton());
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("V (mL)\tpH\tdpH/dV\tacid 1 A-\tacid 1 HA\n"));
    EXPECT_FALSE(copied.contains(','));
    EXPECT_EQ(QString(copied).replace('\t', ',').toUtf8(), contents(path));
    EXPECT_TRUE(errors.text().empty()) << errors.text();
}

TEST_F(TitrationFiles, ANameWithoutSuffixGetsCsvWhenTheCsvFilterIsChosen) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    saveTo(window, folder.filePath(QStringLiteral("plain")), QStringLiteral("CSV table (*.csv)"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("plain.csv"))));
    saveTo(window, folder.filePath(QStringLiteral("other")), QStringLiteral("All Files (*)"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("other"))));
}

TEST_F(TitrationFiles, AFailedSaveIsReportedAndWarned) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    const QString path = folder.filePath(QStringLiteral("no such folder/table.csv"));
    dialogs::setNextAnswer(QMessageBox::Ok);
    saveTo(window, path);
    EXPECT_EQ(errors.text().rfind("file error: could not save", 0), 0u) << errors.text();
    const auto warning = dialogs::lastMessage();
    ASSERT_TRUE(warning.has_value());
    EXPECT_EQ(warning->icon, QMessageBox::Warning);
    EXPECT_TRUE(warning->text.contains("table.csv"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TitrationFiles, ACancelledSaveWritesNothing) {
    enterPkas(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    TitrationWindow& window = titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    dialogs::setNextFileName(std::nullopt);
    click(&window.saveButton());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(errors.text().empty()) << errors.text();
}

// From a fresh start: the library (Ctrl+L), "citric", Enter; the titration window (Ctrl+T),
// Calculate; Save table.
TEST_F(TitrationFiles, ANewUserTitratesCitricAcidFromTheLibrary) {
    app.Principal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.Principal.get()));
    QTest::keyClick(app.Principal.get(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_NE(tools.library(), nullptr);
    QTest::keyClicks(&tools.library()->searchField(), QStringLiteral("citric"));
    QTest::keyClick(&tools.library()->searchField(), Qt::Key_Return);
    EXPECT_EQ(app.numpksA(), "3 pKas");

    app.Principal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.Principal.get()));
    QTest::keyClick(app.Principal.get(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_NE(tools.titration(), nullptr);
    TitrationWindow& window = *tools.titration();
    ASSERT_TRUE(calculate(window)) << errors.text();
    EXPECT_EQ(rowTexts(window, 0).mid(0, 2), (QStringList{"citric", "3.13, 4.76, 6.4"}));
    // Three protons of 0.1 M in 25 mL, 0.1 M NaOH: 25, 50 and 75 mL; the curve to 112.5 mL.
    QTableWidget& points = window.equivalenceTable();
    ASSERT_GE(points.rowCount(), 3);
    EXPECT_EQ(points.item(2, 1)->text(), "75");
    EXPECT_EQ(window.results()->curve.back().point.volume, 112.5);

    const QString path = folder.filePath(QStringLiteral("citric.csv"));
    saveTo(window, path);
    const QList<QByteArray> lines = contents(path).split('\n');
    ASSERT_EQ(lines.size(), 503); // header, 501 rows, the empty rest after the last "\n"
    EXPECT_EQ(lines[0], "V (mL),pH,dpH/dV,citric A3-,citric HA2-,citric H2A-,citric H3A");
    EXPECT_TRUE(lines[501].startsWith("112.5,"));
    EXPECT_TRUE(errors.text().empty()) << errors.text();
}

} // namespace
} // namespace corvane
