// SPDX-License-Identifier: GPL-3.0-or-later
// Qt sets the C locale from the environment at start-up; under a German locale printf and
// strtod use a decimal comma. Parsing and printing must not notice.

#include "form/compute_request.h"
#include "model/failure.h"
#include "form/form_rules.h"
#include "memory_form.h"
#include "form/number_parsing.h"
#include "model/number_text.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace corvane {
namespace {

class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (build.sh test generates it)";
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        ASSERT_STREQ(buffer, "1,5") << "the locale did not take effect";
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(GermanLocale, ParsingKeepsTheDecimalPoint) {
    EXPECT_EQ(parseNumber("1.5"), 1.5);
    EXPECT_EQ(parseNumber("2.5e-3"), 2.5e-3);
    EXPECT_THROW(parseNumber("1,5"), Failure);
}

TEST_F(GermanLocale, PrintingKeepsTheDecimalPoint) {
    EXPECT_EQ(phText(4.76), "4.76");
    EXPECT_EQ(shortestText(1e-5), "1e-05");
    EXPECT_EQ(fractionText(1234.5), "1.234E+03");
}

TEST_F(GermanLocale, ComputeRequestGivesTheSameBlock) {
    testing::MemoryForm form;
    form.captions[Control::numpKs] = "1 pKa";
    form.texts[Entrada(0)] = "4.76";
    form.captions[Control::CuantosPH] = "pH Range";
    form.texts[Control::pHini] = "0";
    form.texts[Control::pHend] = "1";
    form.texts[Control::phsteep] = "0.5";
    okEnviar(form);
    EXPECT_EQ(form.results, "pH\tf0\t\tf1\t\t\n"
                            "0.0\t1.738E-05\t\t1.000E+00\t\t\n"
                            "0.5\t5.495E-05\t\t9.999E-01\t\t\n"
                            "1.0\t1.737E-04\t\t9.998E-01\t\t\n");
}

} // namespace
} // namespace corvane
