#include "chart_view.h"
#include "dialog_seams.h"
#include "figure_export.h"
#include "plot_window.h"
#include "plot_windows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <vector>

namespace corvane {
namespace {

// Collects what is written to std::cerr while it lives.
class CapturedErrors {
public:
    CapturedErrors() : previous_(std::cerr.rdbuf(captured_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(previous_); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;
    std::string text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
    std::streambuf* previous_;
};

struct Warning {
    bool shown = false;
    QString title;
    QString text;
};

class FigureExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory_.isValid());
        plots_.draw(std::vector{2.15, 7.20, 12.35});
        window_ = plots_.find("pk1: 2.15\t pk2: 7.2\t pk3: 12.35\t ");
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    // Saves through the toolbar's action with the dialog answered `fileName`; returns the
    // warning box that came up, if any.
    Warning saveAs(const QString& fileName, const QString& filter = {}) {
        Warning warning;
        PlotFileDialog::setNextFileName(fileName, filter);
        PlotMessageBox::setNextWarningObserver(
            [&warning](const QString& title, const QString& text) {
                warning = {true, title, text};
            });
        window_->saveAction().trigger();
        PlotMessageBox::setNextWarningObserver(nullptr);
        return warning;
    }

    QString path(const QString& name) const { return directory_.filePath(name); }
    QSize figureSize() const { return window_->view().viewport()->size(); }

    QTemporaryDir directory_;
    PlotWindows plots_;
    PlotWindow* window_ = nullptr;
};

bool hasColourNear(const QImage& image, QColor wanted) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                    std::abs(c.blue() - wanted.blue()) <=
                12) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(FigureExportTest, PngHasTheFiguresSizeAndShowsTheCurves) {
    const Warning warning = saveAs(path("figure.png"));
    EXPECT_FALSE(warning.shown) << warning.text.toStdString();
    const QImage image(path("figure.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), figureSize());
    EXPECT_GT(image.width(), 400);
    EXPECT_TRUE(hasColourNear(image, QColor("#1f77b4"))) << "the first curve, A";
    EXPECT_TRUE(hasColourNear(image, QColor("#d62728"))) << "the fourth curve, H3A";
}

TEST_F(FigureExportTest, SvgIsWellFormedXmlOfTheFiguresSizeWithItsTexts) {
    EXPECT_FALSE(saveAs(path("figure.svg")).shown);
    QFile file(path("figure.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString viewBox;
    QString width;
    QString height;
    QString texts;
    bool root = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && root) {
            EXPECT_EQ(xml.name(), QLatin1String("svg"));
            viewBox = xml.attributes().value("viewBox").toString();
            width = xml.attributes().value("width").toString();
            height = xml.attributes().value("height").toString();
            root = false;
        }
        if (xml.isCharacters()) {
            texts += xml.text();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(viewBox,
              QStringLiteral("0 0 %1 %2").arg(figureSize().width()).arg(figureSize().height()));
    EXPECT_TRUE(texts.contains("Corvane Graphic"));
    EXPECT_TRUE(texts.contains("H3A"));
}

TEST_F(FigureExportTest, PdfIsAPdfWithOnePageOfTheFiguresSize) {
    EXPECT_FALSE(saveAs(path("figure.pdf")).shown);
    QFile file(path("figure.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    // One point per pixel of the figure.
    static const QRegularExpression mediaBox(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
    const QString text = QString::fromLatin1(bytes);
    EXPECT_EQ(text.count(mediaBox), 1) << "one page";
    const QRegularExpressionMatch page = mediaBox.match(text);
    ASSERT_TRUE(page.hasMatch());
    EXPECT_DOUBLE_EQ(page.captured(1).toDouble(), figureSize().width());
    EXPECT_DOUBLE_EQ(page.captured(2).toDouble(), figureSize().height());
}

TEST_F(FigureExportTest, ANameWithoutSuffixTakesTheChosenFormat) {
    EXPECT_FALSE(saveAs(path("figure"), "SVG image (*.svg)").shown);
    EXPECT_TRUE(QFile::exists(path("figure.svg")));
    EXPECT_FALSE(QFile::exists(path("figure")));
}

TEST_F(FigureExportTest, ACancelledDialogWritesNothingAndWarnsOfNothing) {
    CapturedErrors errors;
    EXPECT_FALSE(saveAs(QString()).shown);
    EXPECT_TRUE(QDir(directory_.path()).isEmpty());
    EXPECT_EQ(errors.text(), "");
}

struct FailingCase {
    const char* name;
    QString fileName; // relative to the test's directory
    const char* says;
};

class FailingExportTest : public FigureExportTest,
                          public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingExportTest, IsReportedOnStandardErrorAndInAWarningBox) {
    const FailingCase& c = GetParam();
    CapturedErrors errors;
    const Warning warning = saveAs(path(c.fileName));
    EXPECT_TRUE(warning.shown);
    EXPECT_EQ(warning.title, "Save figure");
    EXPECT_TRUE(warning.text.startsWith("file error: ")) << warning.text.toStdString();
    EXPECT_TRUE(warning.text.contains(c.says)) << warning.text.toStdString();
    EXPECT_EQ(errors.text(), warning.text.toStdString() + "\n");
    EXPECT_FALSE(QFile::exists(path(c.fileName)));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailingExportTest,
    ::testing::Values(FailingCase{"MissingFolder", "no/such/folder/figure.png", "Cannot write"},
                      FailingCase{"UnknownFormat", "figure.jpg", "must end in .png, .svg or .pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
