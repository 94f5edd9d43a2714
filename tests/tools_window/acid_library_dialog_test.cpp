// SPDX-License-Identifier: GPL-3.0-or-later
// The acid library dialog: search as one types, keyboard and mouse choice, and the main form
// a choice leaves: exactly what a user choosing the count and typing the values would leave.

#include "model/number_text.h"
#include "tools_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>
#include <cctype>
#include <optional>

namespace corvane {
namespace {

using testing::ToolsTest;

class AcidLibrary : public ToolsTest {
protected:
    // Opens the dialog the first time only: a choice closes it, and the tests look after.
    AcidLibraryDialog& dialog() {
        if (tools.library() == nullptr) {
            tools.openLibrary();
        }
        return *tools.library();
    }
    void search(const QString& query) { type(dialog().searchField(), query); }

    QStringList shownNames() {
        QStringList names;
        QTreeWidget& list = dialog().list();
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            names << list.topLevelItem(row)->text(0);
        }
        return names;
    }
    QStringList row(const QString& name) {
        const QList<QTreeWidgetItem*> found = dialog().list().findItems(name, Qt::MatchExactly);
        if (found.size() != 1) {
            return {};
        }
        QStringList cells;
        for (int column = 0; column < 4; ++column) {
            cells << found.front()->text(column);
        }
        return cells;
    }

    // Which main-form controls accept input, and every text a choice could touch.
    struct FormState {
        std::vector<bool> enabled;
        QStringList texts;
        QString count;
        QString mode;
        QString results;
        bool operator==(const FormState&) const = default;
    };
    FormState formState() const {
        FormState state;
        for (int c = 0; c <= static_cast<int>(Control::textResults); ++c) {
            state.enabled.push_back(app.control(static_cast<Control>(c))->isEnabled());
        }
        for (QLineEdit* entry : app.Entrada) {
            state.texts << entry->text();
        }
        state.texts << app.PHvalue->text() << app.pHini->text() << app.pHend->text()
                    << app.phsteep->text();
        state.count = app.numpksA();
        state.mode = app.ValormenuCuantosPH();
        state.results = app.textResults->toPlainText();
        return state;
    }
};

struct SearchCase {
    const char* name;
    const char* query;
    const char* expected; // a name the list must show; empty: nothing at all
};

class LibrarySearch : public AcidLibrary, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(LibrarySearch, FiltersAsOneTypes) {
    search(QString::fromUtf8(GetParam().query));
    const QStringList names = shownNames();
    EXPECT_EQ(static_cast<std::size_t>(names.size()), dialog().shown().size());
    const QString expected = QString::fromUtf8(GetParam().expected);
    if (expected.isEmpty()) {
        EXPECT_TRUE(names.isEmpty()) << names.join(", ").toStdString();
        EXPECT_FALSE(dialog().current().has_value());
    } else {
        EXPECT_TRUE(names.contains(expected)) << names.join(", ").toStdString();
        ASSERT_TRUE(dialog().current().has_value());
        EXPECT_EQ(QString::fromStdString(dialog().current()->name()), names.front());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Queries, LibrarySearch,
    ::testing::Values(
        SearchCase{"Name", "citric", "citric"}, SearchCase{"UpperCase", "CITRIC", "citric"},
        SearchCase{"Accents", "ACÉTIC", "acetic"}, SearchCase{"Formula", "H3PO4", "phosphoric"},
        SearchCase{"FormulaLowerCase", "h3po4", "phosphoric"},
        // Substances and the names of what an acid makes.
        SearchCase{"Ammonia", "ammonia", "ammonium"},
        SearchCase{"AmmoniaSubstance", "ammonia", "ammonia"},
        SearchCase{"Words", "sodium carbonate", "sodium-carbonate"},
        SearchCase{"Nh3", "NH3", "ammonium"}, SearchCase{"Phosphate", "phosphate", "phosphoric"},
        SearchCase{"Acetate", "acetate", "acetic"},
        SearchCase{"Carbonate", "carbonate", "carbonic"}, SearchCase{"Borax", "borax", "borax"},
        SearchCase{"DisodiumEdta", "Na2H2EDTA", "disodium-edta"},
        SearchCase{"Nothing", "zzzz", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcidLibrary, ListsNameFormulaPkasAndCharge) {
    EXPECT_EQ(static_cast<std::size_t>(dialog().list().topLevelItemCount()),
              acidLibrary().size() + substanceLibrary().size());
    // Handbook values (see the library's sources); pKa texts are the shortest round trips.
    EXPECT_EQ(row("phosphoric"), (QStringList{"phosphoric", "H3PO4", "2.15, 7.2, 12.35", "0"}));
    EXPECT_EQ(row("citric").value(2), "3.13, 4.76, 6.4");
    EXPECT_EQ(row("glycine").value(3), "+1");
    EXPECT_EQ(row("acetic").value(2), "4.76");
}

// Every entry says at what ionic strength its constants hold, in the list and, for the
// highlighted one, beside its source under the list.
TEST_F(AcidLibrary, ShowsTheIonicStrengthOfTheConstantsAndTheSource) {
    const int strengthColumn = 5;
    const auto cell = [&](const QString& name, int column) {
        const QList<QTreeWidgetItem*> found = dialog().list().findItems(name, Qt::MatchExactly);
        return found.size() == 1 ? found.front()->text(column) : QString();
    };
    EXPECT_EQ(cell("edta", strengthColumn), "0.1");
    EXPECT_EQ(cell("acetic", strengthColumn), "0.0");
    EXPECT_EQ(cell("disodium-edta", strengthColumn), "0.1");
    EXPECT_EQ(cell("disodium-edta", 4), "4.0");

    search(QStringLiteral("edta"));
    ASSERT_EQ(dialog().current()->name(), "edta");
    const QString details = dialog().details().text();
    EXPECT_TRUE(details.contains("Harris")) << details.toStdString();
    EXPECT_TRUE(details.contains("I = 0.1 mol/L (not thermodynamic)")) << details.toStdString();

    search(QStringLiteral("ammonia"));
    ASSERT_EQ(dialog().current()->name(), "ammonia");
    EXPECT_TRUE(dialog().details().text().startsWith("ammonia = ammonium with 1.0 equivalents"))
        << dialog().details().text().toStdString();
    EXPECT_TRUE(dialog().details().text().contains("thermodynamic constants (I = 0)"));
}

// Typed and Enter: the entry named so is highlighted and is what the form and the titration
// window get, never a relative the search also finds ("ammonia" is not ammonium, NH4Cl).
struct TypedChoice {
    const char* query;
    const char* added;       // the entry's name, the titration window's first row
    const char* firstPka;    // what the main form's pKa1 then holds
    const char* equivalents; // the row's equivalents of base
};

class TypedAndEnter : public AcidLibrary, public ::testing::WithParamInterface<TypedChoice> {};

TEST_P(TypedAndEnter, AddsTheEntryNamedAsTyped) {
    const TypedChoice& c = GetParam();
    search(QString::fromUtf8(c.query));
    ASSERT_FALSE(dialog().list().selectedItems().isEmpty());
    EXPECT_EQ(dialog().list().selectedItems().front()->text(0), c.added)
        << "the highlighted row is the one Enter adds";
    QTest::keyClick(&dialog().searchField(), Qt::Key_Return);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(app.Entrada[0]->text(), c.firstPka);
    const QStringList row = rowTexts(titration(), 0);
    EXPECT_EQ(row.value(0), c.added);
    EXPECT_EQ(row.value(4), c.equivalents);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedAndEnter,
    ::testing::Values(TypedChoice{"ammonia", "ammonia", "9.25", "1"},
                      TypedChoice{"NH3", "ammonia", "9.25", "1"},
                      TypedChoice{"ammonium chloride", "ammonium", "9.25", "0"},
                      TypedChoice{"sodium-carbonate", "sodium-carbonate", "6.35", "2"},
                      TypedChoice{"sodium carbonate", "sodium-carbonate", "6.35", "2"},
                      TypedChoice{"carbonic acid", "carbonic", "6.35", "0"},
                      TypedChoice{"acetic acid", "acetic", "4.76", "0"},
                      TypedChoice{"sodium acetate", "sodium-acetate", "4.76", "1"}),
    [](const auto& info) {
        std::string name;
        for (const char* p = info.param.query; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        // "sodium-carbonate" and "sodium carbonate" differ only where '_' stands.
        return name + "_" + std::to_string(info.index);
    });

// The ammonium entry is the chloride (0 equivalents of base): its row says so.
TEST_F(AcidLibrary, TheAmmoniumRowSaysItIsTheChloride) {
    search(QStringLiteral("ammonium"));
    const QList<QTreeWidgetItem*> found =
        dialog().list().findItems(QStringLiteral("ammonium"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const int otherNamesColumn = 6;
    EXPECT_EQ(dialog().list().headerItem()->text(otherNamesColumn), "Also");
    EXPECT_TRUE(found.front()->text(otherNamesColumn).contains("NH4Cl"))
        << found.front()->text(otherNamesColumn).toStdString();
    EXPECT_TRUE(found.front()->text(otherNamesColumn).contains("ammonium chloride"));
}

// Shrunk as far as it goes, the dialog still shows a handful of rows, each column's header
// and the highlighted entry's source.
TEST_F(AcidLibrary, ShrinksNoFurtherThanAHandfulOfRows) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog()));
    dialog().resize(1, 1);
    QApplication::processEvents();
    QTreeWidget& list = dialog().list();
    const int rowHeight = list.visualItemRect(list.topLevelItem(0)).height();
    ASSERT_GT(rowHeight, 0);
    EXPECT_GE(list.viewport()->height(), 5 * rowHeight);
    EXPECT_GE(dialog().width(), 480);
    // The source under the list, wrapped, sits below it, not over it.
    EXPECT_GE(dialog().details().y(), list.geometry().bottom());
    EXPECT_TRUE(dialog().details().isVisible());
    EXPECT_FALSE(dialog().details().text().isEmpty());
}

TEST_F(AcidLibrary, SaysWhenNothingMatches) {
    search(QStringLiteral("zzzz"));
    EXPECT_TRUE(dialog().findChild<QLabel*>("noMatch")->text().contains("No entry matches"));
    const FormState before = formState();
    QTest::keyClick(&dialog().searchField(), Qt::Key_Return);
    EXPECT_TRUE(dialog().isVisible()) << "nothing to choose, so the dialog stays";
    EXPECT_EQ(formState(), before);
}

TEST_F(AcidLibrary, EnterInTheSearchFieldFillsTheFormAsAUserWould) {
    // A form part-way through: pKa5 holds an old value, the results area has text.
    app.Entrada[4]->setText(QStringLiteral("9.9"));
    app.textResults->setPlainText(QStringLiteral("typed by the user"));
    FormState expected = formState();

    search(QStringLiteral("phosphoric"));
    QTest::keyClick(&dialog().searchField(), Qt::Key_Return);

    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(app.numpksA(), "3 pKas");
    // What choosing "3 pKas" and typing the three values gives: pKa1 ... pKa3 open with the
    // values, pKa4 ... pKa6 closed and keeping their texts, nothing else touched.
    for (std::size_t k = 0; k < pKaFieldCount; ++k) {
        expected.enabled[static_cast<std::size_t>(Entrada(k))] = k < 3;
    }
    expected.texts[0] = "2.15";
    expected.texts[1] = "7.2";
    expected.texts[2] = "12.35";
    expected.count = "3 pKas";
    EXPECT_EQ(formState(), expected);
    EXPECT_TRUE(errors.text().empty()) << errors.text();
}

TEST_F(AcidLibrary, ArrowsWalkTheListFromTheSearchField) {
    search(QStringLiteral("ic")); // acetic, citric, phosphoric, ...
    ASSERT_GE(dialog().shown().size(), 3u);
    QLineEdit& field = dialog().searchField();
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Up);
    const std::optional<LibraryEntry> chosen = dialog().current();
    ASSERT_TRUE(chosen.has_value());
    ASSERT_EQ(*chosen, dialog().shown()[1]);
    const LibraryAcid* highlighted = &chosen->acid();
    QTest::keyClick(&field, Qt::Key_Return);

    const std::size_t count = highlighted->pks.size();
    EXPECT_EQ(app.numpksA(),
              count == 1 ? QStringLiteral("1 pKa") : QStringLiteral("%1 pKas").arg(count));
    for (std::size_t k = 0; k < count; ++k) {
        EXPECT_EQ(app.Entrada[k]->text(),
                  QString::fromStdString(shortestText(highlighted->pks[k])));
        EXPECT_TRUE(app.Entrada[k]->isEnabled());
    }
}

TEST_F(AcidLibrary, EnterInTheListAndDoubleClickChoose) {
    search(QStringLiteral("acetic"));
    QTreeWidget& list = dialog().list();
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(app.numpksA(), "1 pKa");
    EXPECT_EQ(app.Entrada[0]->text(), "4.76");

    tools.openLibrary();
    search(QStringLiteral("citric"));
    ASSERT_EQ(list.topLevelItemCount(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog()));
    const QRect rect = list.visualItemRect(list.topLevelItem(0));
    ASSERT_TRUE(list.viewport()->rect().contains(rect.center())) << rect.x() << "," << rect.y();
    // A double click is a click and a second press within the double-click interval.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(app.numpksA(), "3 pKas");
    EXPECT_EQ(app.Entrada[0]->text(), "3.13");
    EXPECT_EQ(app.Entrada[1]->text(), "4.76");
    EXPECT_EQ(app.Entrada[2]->text(), "6.4");
}

TEST_F(AcidLibrary, EscapeClosesWithoutChoosing) {
    const FormState before = formState();
    search(QStringLiteral("acetic"));
    QTest::keyClick(&dialog().searchField(), Qt::Key_Escape);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(formState(), before);
}

TEST_F(AcidLibrary, AChoiceLeavesAFinishedFormReadyToComputeAgain) {
    // count, values, "ok", a mode and a compute: the plot button is on, the area holds a table.
    enterPkas(QStringLiteral("2 pKas"), {QStringLiteral("6.35"), QStringLiteral("10.33")});
    click(app.botonOk);
    choose(*app.CuantosPH, QStringLiteral("One pH value"));
    type(*app.PHvalue, QStringLiteral("7"));
    click(app.buttonEnviar);
    ASSERT_TRUE(app.Graficar->isEnabled());
    FormState expected = formState();

    search(QStringLiteral("acetic"));
    QTest::keyClick(&dialog().searchField(), Qt::Key_Return);

    expected.enabled[static_cast<std::size_t>(Control::Entrada1)] = false;
    expected.texts[0] = "4.76";
    expected.count = "1 pKa";
    EXPECT_EQ(formState(), expected);
}

TEST_F(AcidLibrary, TheChoiceReachesTheTitrationWindowWithItsNameAndCharge) {
    search(QStringLiteral("glycine"));
    QTest::keyClick(&dialog().searchField(), Qt::Key_Return);
    EXPECT_EQ(rowTexts(titration(), 0).mid(0, 3), (QStringList{"glycine", "2.34, 9.6", "1"}));
}

// Typing "ammonia" and choosing the substance fills the main form with ammonium's pKa and
// gives the titration window ammonium with one equivalent of base.
TEST_F(AcidLibrary, ASubstanceFillsTheAcidAndTheEquivalents) {
    search(QStringLiteral("ammonia"));
    ASSERT_EQ(dialog().current()->name(), "ammonia");
    QTest::keyClick(&dialog().searchField(), Qt::Key_Return);
    EXPECT_EQ(app.numpksA(), "1 pKa");
    EXPECT_EQ(app.Entrada[0]->text(), "9.25");
    EXPECT_EQ(rowTexts(titration(), 0), (QStringList{"ammonia", "9.25", "1", "0.1", "1"}));
}

} // namespace
} // namespace corvane
