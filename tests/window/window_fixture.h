// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh main window per test, driven the way a user drives it: mouse clicks on buttons,
// choices picked from the drop-downs' popups, text typed into the fields. The standard
// error stream is captured so that failure reports can be read back.

#include "captured_errors.h"
#include "desktop/dialogs.h"
#include "ui/grafica_app.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane::testing {

class WindowTest : public ::testing::Test {
protected:
    WindowTest() { dialogs::resetSeam(); }
    ~WindowTest() override { dialogs::resetSeam(); }

    // Opens the drop-down's popup with a click and picks the entry with that text ("" is the
    // blank one) with the arrow keys and Return.
    static void choose(QComboBox* dropDown, const QString& entry) {
        const int index = dropDown->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        QTest::mouseClick(dropDown, Qt::LeftButton);
        QAbstractItemView* list = dropDown->view();
        ASSERT_TRUE(list->isVisible()) << "the popup did not open";
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_FALSE(list->isVisible()) << "the popup did not close";
    }

    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Replaces the field's text by typing.
    static void type(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // count, pKa texts, panel "ok".
    void enterPkas(const QString& count, std::initializer_list<QString> texts) {
        choose(app.numpKs, count);
        std::size_t k = 0;
        for (const QString& text : texts) {
            type(app.Entrada[k++], text);
        }
        click(app.botonOk);
    }

    void computeOneValue(const QString& pH) {
        choose(app.CuantosPH, QStringLiteral("One pH value"));
        type(app.PHvalue, pH);
        click(app.buttonEnviar);
    }

    void computeRange(const QString& min, const QString& max, const QString& step) {
        choose(app.CuantosPH, QStringLiteral("pH Range"));
        type(app.pHini, min);
        type(app.pHend, max);
        type(app.phsteep, step);
        click(app.buttonEnviar);
    }

    std::string results() const { return app.textResults->toPlainText().toStdString(); }

    CapturedErrors errors;
    GraficaApp app;
};

} // namespace corvane::testing
