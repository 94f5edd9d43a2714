// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh main window with its "Tools" menu per test, the standard error stream captured, and
// the steps a user takes: typing, clicking, choosing from drop-downs, filling the pKa values.

#include "desktop/acid_library_dialog.h"
#include "captured_errors.h"
#include "desktop/dialogs.h"
#include "ui/grafica_app.h"
#include "ui/titration/sample_panel.h"
#include "ui/titration/titration_window.h"
#include "ui/tool_windows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane::testing {

class ToolsTest : public ::testing::Test {
protected:
    ToolsTest() { dialogs::resetSeam(); }
    ~ToolsTest() override { dialogs::resetSeam(); }

    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Replaces the field's text by typing.
    static void type(QLineEdit& field, const QString& text) {
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QTest::keyClicks(&field, text);
    }

    // Opens the popup with a click and picks the entry with the arrow keys and Return.
    static void choose(QComboBox& dropDown, const QString& entry) {
        const int index = dropDown.findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        QTest::mouseClick(&dropDown, Qt::LeftButton);
        QAbstractItemView* list = dropDown.view();
        ASSERT_TRUE(list->isVisible()) << "the popup did not open";
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        QTest::keyClick(list, Qt::Key_Return);
    }

    // The main form's count and pKa texts, as a user enters them.
    void enterPkas(const QString& count, std::initializer_list<QString> texts) {
        choose(*app.numpKs, count);
        std::size_t k = 0;
        for (const QString& text : texts) {
            type(*app.Entrada[k++], text);
        }
    }

    // The texts of a component row: name, pKa values, charge, concentration, equivalents.
    static QStringList rowTexts(TitrationWindow& window, int row) {
        QStringList cells;
        QTableWidget& table = window.samplePanel().table();
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem* item = table.item(row, column);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }

    // Types into a cell of the component list as its editor would leave it.
    static void editCell(TitrationWindow& window, int row, ComponentInput input,
                         const QString& text) {
        QTableWidget& table = window.samplePanel().table();
        QTableWidgetItem* item = table.item(row, 1 + static_cast<int>(input));
        ASSERT_NE(item, nullptr);
        item->setText(text);
    }

    TitrationWindow& titration() {
        tools.openTitration();
        return *tools.titration();
    }

    // Presses "Calculate"; true when no failure was reported.
    bool calculate(TitrationWindow& window) {
        errors.clear();
        click(&window.calculateButton());
        return errors.text().empty();
    }

    CapturedErrors errors;
    GraficaApp app;
    ToolWindows& tools = app.addTools();
};

} // namespace corvane::testing
