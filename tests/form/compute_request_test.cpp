// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/compute_request.h"
#include "model/failure.h"
#include "form/form_rules.h"
#include "memory_form.h"

#include <gtest/gtest.h>
#include <string>

namespace corvane {
namespace {

using testing::MemoryForm;

class ComputeRequest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::openAsTheWindowDoes(form);
        form.results = "typed by the user\n";
    }

    void pKas(std::string count, std::initializer_list<const char*> texts) {
        form.captions[Control::numpKs] = std::move(count);
        std::size_t k = 0;
        for (const char* text : texts) {
            form.texts[Entrada(k++)] = text;
        }
    }
    void single(const char* pH) {
        form.captions[Control::CuantosPH] = "One pH value";
        form.texts[Control::PHvalue] = pH;
    }
    void range(const char* min, const char* max, const char* step) {
        form.captions[Control::CuantosPH] = "pH Range";
        form.texts[Control::pHini] = min;
        form.texts[Control::pHend] = max;
        form.texts[Control::phsteep] = step;
    }
    std::string appended() const {
        return form.results.substr(std::string("typed by the user\n").size());
    }

    struct Outcome {
        FailureKind kind;
        std::string message;
        std::string report; // with the nested causes
    };

    // Runs a request that must fail: the area keeps its text and the plot stays closed.
    Outcome failingRequest() {
        form.setEnabled(Control::Graficar, true);
        const std::string before = form.results;
        try {
            okEnviar(form);
        } catch (const Failure& failure) {
            EXPECT_EQ(form.results, before);
            EXPECT_FALSE(form.isEnabled(Control::Graficar));
            return {failure.kind(), failure.what(), describeFailure(failure)};
        }
        ADD_FAILURE() << "the request succeeded";
        return {};
    }

    MemoryForm form;
};

TEST_F(ComputeRequest, UnreadFieldsBeyondTheCountDoNotMatter) {
    pKas("2 pKas", {"2.15", "7.2", "not a number"});
    single("7.2");
    okEnviar(form);
    ASSERT_EQ(appended().substr(0, appended().find('\n') + 1), "pH\tf0\t\tf1\t\tf2\t\t\n");
    EXPECT_EQ(appended().substr(appended().find('\n') + 1, 4), "7.2\t");
    EXPECT_TRUE(form.isEnabled(Control::Graficar));
}

TEST_F(ComputeRequest, AppendsTheExactBlockAfterWhatIsThere) {
    pKas("1 pKa", {"4.76"});
    single(" 4.76 ");
    okEnviar(form);
    EXPECT_EQ(form.results,
              "typed by the user\npH\tf0\t\tf1\t\t\n4.76\t5.000E-01\t\t5.000E-01\t\t\n");
    okEnviar(form);
    EXPECT_EQ(appended(), "pH\tf0\t\tf1\t\t\n4.76\t5.000E-01\t\t5.000E-01\t\t\n"
                          "pH\tf0\t\tf1\t\t\n4.76\t5.000E-01\t\t5.000E-01\t\t\n");
}

TEST_F(ComputeRequest, NoCountGivesOneSpecies) {
    single("2.0");
    okEnviar(form);
    EXPECT_EQ(appended(), "pH\tf0\t\t\n2.0\t1.000E+00\t\t\n");
}

TEST_F(ComputeRequest, RangeWithReversedEnds) {
    range("3", "1", "1");
    okEnviar(form);
    EXPECT_EQ(appended(),
              "pH\tf0\t\t\n1.0\t1.000E+00\t\t\n2.0\t1.000E+00\t\t\n3.0\t1.000E+00\t\t\n");
}

TEST_F(ComputeRequest, NoModeStopsSilently) {
    pKas("1 pKa", {"4.76"});
    form.setEnabled(Control::Graficar, true);
    okEnviar(form);
    EXPECT_EQ(appended(), "");
    EXPECT_FALSE(form.isEnabled(Control::Graficar));
}

TEST_F(ComputeRequest, BadPkaIsNotAFloatWhateverTheMode) {
    pKas("1 pKa", {""});
    const Outcome failure = failingRequest();
    EXPECT_EQ(failure.kind, FailureKind::Value);
    EXPECT_EQ(failure.message, "Not a float");
    EXPECT_EQ(failure.report,
              "value error: Not a float\n"
              "  caused by conversion error: could not convert text to a number: \"\"");
}

TEST_F(ComputeRequest, BadSinglePhIsNotAFloat) {
    single("seven");
    const Outcome failure = failingRequest();
    EXPECT_EQ(failure.message, "Not a float");
    EXPECT_NE(failure.report.find("\"seven\""), std::string::npos) << failure.report;
}

TEST_F(ComputeRequest, RangeTextsFailAsConversionsNamingTheText) {
    struct Case {
        const char *min, *max, *step, *named;
    };
    for (const Case& c : {Case{"a", "b", "c", "\"a\""}, Case{"0", "b", "c", "\"b\""},
                          Case{"0", "1", "abc", "\"abc\""}}) {
        range(c.min, c.max, c.step);
        const Outcome failure = failingRequest();
        EXPECT_EQ(failure.kind, FailureKind::Conversion);
        EXPECT_NE(failure.message.find(c.named), std::string::npos) << failure.message;
    }
}

TEST_F(ComputeRequest, ModelAndGridFailuresAppendNothing) {
    struct Case {
        const char *count, *pKa1, *pKa2, *min, *max, *step;
        FailureKind kind;
    };
    for (const Case& c : {Case{"", "", "", "0", "1", "-0.5", FailureKind::EmptyGrid},
                          Case{"", "", "", "0", "1", "0", FailureKind::DivisionByZero},
                          Case{"", "", "", "inf", "inf", "1", FailureKind::Length},
                          Case{"", "", "", "0", "14", "1e-12", FailureKind::Length},
                          Case{"2 pKas", "200", "200", "0", "1", "1", FailureKind::Range}}) {
        pKas(c.count, {c.pKa1, c.pKa2});
        range(c.min, c.max, c.step);
        EXPECT_EQ(failingRequest().kind, c.kind) << c.min << " " << c.max << " " << c.step;
    }
}

TEST_F(ComputeRequest, ReadersFollowTheCountCaption) {
    pKas("3 pKas", {"2.15", "7.20", "12.35", "x"});
    EXPECT_EQ(getNumpks(form), 3);
    EXPECT_EQ(getALLPKs(form), (std::vector<double>{2.15, 7.20, 12.35}));
    form.captions[Control::numpKs] = "";
    EXPECT_EQ(getNumpks(form), 0);
    EXPECT_TRUE(getALLPKs(form).empty());
}

} // namespace
} // namespace corvane
