// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/form_rules.h"
#include "memory_form.h"

#include <gtest/gtest.h>
#include <vector>

namespace corvane {
namespace {

using testing::MemoryForm;

std::vector<bool> pKaFieldsEnabled(const Form& form) {
    std::vector<bool> enabled;
    for (std::size_t k = 0; k < pKaFieldCount; ++k) {
        enabled.push_back(form.isEnabled(Entrada(k)));
    }
    return enabled;
}

bool rangePanelEnabled(const Form& form, bool expected) {
    for (Control c : rangePanelControls) {
        if (form.isEnabled(c) != expected) {
            return false;
        }
    }
    return true;
}

class FormRules : public ::testing::Test {
protected:
    void SetUp() override { testing::openAsTheWindowDoes(form); }
    MemoryForm form;
};

TEST_F(FormRules, CountOpensThatManyPkaFieldsAndKeepsTexts) {
    form.texts[Entrada(1)] = "7.2";
    seleccionar(form, "3 pKas");
    EXPECT_EQ(pKaFieldsEnabled(form), (std::vector<bool>{true, true, true, false, false, false}));
    seleccionar(form, "1 pKa");
    EXPECT_EQ(pKaFieldsEnabled(form), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(form.text(Entrada(1)), "7.2");
    seleccionar(form, "6 pKas");
    EXPECT_EQ(pKaFieldsEnabled(form), std::vector<bool>(6, true));
    seleccionar(form, std::nullopt);
    EXPECT_EQ(pKaFieldsEnabled(form), std::vector<bool>(6, false));
}

TEST_F(FormRules, CountLeavesTheActionButtonsAlone) {
    form.setEnabled(Control::buttonEnviar, true);
    form.setEnabled(Control::Graficar, true);
    seleccionar(form, "2 pKas");
    EXPECT_TRUE(form.isEnabled(Control::buttonEnviar));
    EXPECT_TRUE(form.isEnabled(Control::Graficar));
}

TEST_F(FormRules, PanelOkOpensTheModeEvenWithoutACount) {
    okButton(form);
    EXPECT_TRUE(form.isEnabled(Control::CuantosPH));
}

TEST_F(FormRules, ModeChoiceOpensItsInputsAndClosesThePlot) {
    okButton(form);
    form.setEnabled(Control::Graficar, true);
    form.texts[Control::PHvalue] = "7";

    selectphnum(form, "One pH value");
    EXPECT_TRUE(form.isEnabled(Control::PHvalue));
    EXPECT_TRUE(rangePanelEnabled(form, false));
    EXPECT_TRUE(form.isEnabled(Control::buttonEnviar));
    EXPECT_FALSE(form.isEnabled(Control::Graficar));

    form.setEnabled(Control::Graficar, true);
    selectphnum(form, "pH Range");
    EXPECT_FALSE(form.isEnabled(Control::PHvalue));
    EXPECT_EQ(form.text(Control::PHvalue), "7");
    EXPECT_TRUE(rangePanelEnabled(form, true));
    EXPECT_TRUE(form.isEnabled(Control::buttonEnviar));
    EXPECT_FALSE(form.isEnabled(Control::Graficar));

    selectphnum(form, std::nullopt);
    EXPECT_FALSE(form.isEnabled(Control::PHvalue));
    EXPECT_TRUE(rangePanelEnabled(form, false));
    EXPECT_FALSE(form.isEnabled(Control::buttonEnviar));
    EXPECT_FALSE(form.isEnabled(Control::Graficar));
    EXPECT_TRUE(form.isEnabled(Control::CuantosPH));
}

TEST(CountForCaption, MapsTheNamedEntriesOnly) {
    const std::vector<std::pair<std::string, int>> cases{
        {"1 pKa", 1},  {"2 pKas", 2}, {"3 pKas", 3}, {"4 pKas", 4}, {"5 pKas", 5},
        {"6 pKas", 6}, {"", 0},       {" ", 0},      {"1 pKas", 0}, {"7 pKas", 0}};
    for (const auto& [caption, count] : cases) {
        EXPECT_EQ(countForCaption(caption), count) << caption;
    }
}

} // namespace
} // namespace corvane
