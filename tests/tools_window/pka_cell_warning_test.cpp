// SPDX-License-Identifier: GPL-3.0-or-later
// A pKa cell of the titration window that reads like a decimal comma taken for the list
// separator ("4,76" is 4 and 76) is marked beside its text with the calculator's warning.

#include "tools_fixture.h"

#include <QIcon>
#include <QTableWidgetItem>

namespace corvane {
namespace {

using testing::ToolsTest;

class PkaCellWarning : public ToolsTest {
protected:
    QTableWidgetItem& pkaCell(TitrationWindow& window, int row) {
        return *window.samplePanel().table().item(row, 1 + static_cast<int>(ComponentInput::Pkas));
    }
    static bool marked(const QTableWidgetItem& cell) {
        return !cell.data(Qt::DecorationRole).value<QIcon>().isNull();
    }
};

TEST_F(PkaCellWarning, MarksACellWithValuesOutsideTheUsualRangeOrOrder) {
    struct Case {
        const char* typed;
        const char* says; // empty: no mark
    };
    const Case cases[] = {
        {"4,76", "pKa 4,76: 76.0 lies outside the usual -2.0 ... 16.0 (the list separator is a "
                 "comma and the decimal mark a point; computed as given)"},
        {"9.25, 4.76", "pKa 9.25, 4.76: the pKa values are not in ascending order, pKa1 the "
                       "most acidic (the list separator"},
        {"4.76", ""},
        {"2.15, 7.2, 12.35", ""},
        {"abc", ""}, // no number: Calculate names it
    };
    TitrationWindow& window = titration();
    window.samplePanel().addTypedRow();
    const int row = static_cast<int>(window.samplePanel().componentCount()) - 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editCell(window, row, ComponentInput::Pkas, QString::fromUtf8(c.typed));
        const QTableWidgetItem& cell = pkaCell(window, row);
        const QString says = QString::fromUtf8(c.says);
        EXPECT_EQ(marked(cell), !says.isEmpty());
        if (says.isEmpty()) {
            EXPECT_TRUE(cell.toolTip().isEmpty()) << cell.toolTip().toStdString();
        } else {
            EXPECT_TRUE(cell.toolTip().startsWith(says)) << cell.toolTip().toStdString();
        }
        EXPECT_EQ(cell.text(), QString::fromUtf8(c.typed)) << "the text stays as typed";
    }
    EXPECT_TRUE(errors.text().empty()) << errors.text();
}

TEST_F(PkaCellWarning, LeavesTheOtherRowsAsTheyAre) {
    TitrationWindow& window = titration();
    for (int row = 0; row < 3; ++row) {
        window.samplePanel().addTypedRow();
    }
    ASSERT_EQ(window.samplePanel().componentCount(), 3u);
    editCell(window, 0, ComponentInput::Pkas, QStringLiteral("4,76"));
    editCell(window, 1, ComponentInput::Pkas, QStringLiteral("4.76"));
    EXPECT_TRUE(marked(pkaCell(window, 0)));
    EXPECT_FALSE(marked(pkaCell(window, 1)));
    EXPECT_FALSE(marked(pkaCell(window, 2)));
    // Mended, the mark goes.
    editCell(window, 0, ComponentInput::Pkas, QStringLiteral("4.76"));
    EXPECT_FALSE(marked(pkaCell(window, 0)));
    EXPECT_TRUE(pkaCell(window, 0).toolTip().isEmpty());
}

} // namespace
} // namespace corvane
