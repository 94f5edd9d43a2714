// SPDX-License-Identifier: GPL-3.0-or-later
#include "captured_errors.h"
#include "desktop/chart_view.h"
#include "desktop/checked_save.h"
#include "desktop/dialogs.h"
#include "failing_device.h"
#include "model/failure.h"
#include "desktop/figure_export.h"
#include "file_size_limit.h"
#include "modal_watch.h"
#include "plot/plot_window.h"
#include "plot/plot_windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <vector>

namespace corvane {
namespace {

using testing::CapturedErrors;
using testing::ModalWatch;

struct Warning {
    bool shown = false;
    QString title;
    QString text;
};

QByteArray contents(const QString& fileName) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

class FigureExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialogs::resetSeam();
        ASSERT_TRUE(directory_.isValid());
        plots_.draw(std::vector{2.15, 7.20, 12.35});
        window_ = plots_.find("pk1: 2.15\t pk2: 7.2\t pk3: 12.35\t ");
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    void TearDown() override { dialogs::resetSeam(); }

    // Saves through the toolbar's action with the dialog answered `fileName` (nothing:
    // cancelled) and `filter`; returns the warning box that came up, if any.
    Warning saveAs(std::optional<QString> fileName, std::optional<QString> filter = {}) {
        dialogs::resetSeam();
        dialogs::setNextFileName(std::move(fileName), std::move(filter));
        dialogs::setNextAnswer(QMessageBox::Ok);
        window_->saveAction().trigger();
        const std::optional<dialogs::MessageShown> box = dialogs::lastMessage();
        if (!box) {
            return {};
        }
        EXPECT_EQ(box->icon, QMessageBox::Warning);
        return {true, box->title, box->text};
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

TEST_F(FigureExportTest, TheDialogOffersTheThreeFormatsWithPngSelected) {
    EXPECT_FALSE(saveAs(path("figure.png")).shown);
    const std::optional<dialogs::SaveRequest> request = dialogs::lastSaveRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->caption, "Save figure");
    EXPECT_EQ(request->nameFilters,
              (QStringList{"PNG image (*.png)", "SVG image (*.svg)", "PDF document (*.pdf)"}));
    EXPECT_EQ(request->selectedNameFilter, "PNG image (*.png)");
    EXPECT_EQ(request->suggestedPath, "corvane-graphic.png");
}

// The real dialog, driven as a user would: it offers the formats and a name in the
// current folder, and saving under that name gives a PNG there.
TEST_F(FigureExportTest, TheRealDialogSuggestsANameInTheCurrentFolder) {
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory_.path()));
    struct Seen {
        QString suggested;
        QStringList filters;
        QString selected;
    };
    std::optional<Seen> seen;
    const ModalWatch<QFileDialog> watch([&](QFileDialog& dialog) {
        auto* nameField = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (nameField == nullptr) {
            dialog.reject(); // not the widget dialog this test knows how to drive
            return;
        }
        seen = Seen{nameField->text(), dialog.nameFilters(), dialog.selectedNameFilter()};
        // Qt's dialog reopens in the last folder visited in this process, which an earlier
        // test in the same run may have set; a stale file there would stop the run on an
        // overwrite question.
        dialog.setDirectory(directory_.path());
        QTest::keyClick(nameField, Qt::Key_Return);
        if (dialog.isVisible()) {
            dialog.reject(); // the name was refused; the checks below say why
        }
    });
    window_->saveAction().trigger();
    QDir::setCurrent(previousFolder);

    ASSERT_TRUE(seen.has_value()) << "no dialog was shown";
    EXPECT_EQ(seen->suggested, "corvane-graphic.png");
    EXPECT_EQ(seen->filters,
              (QStringList{"PNG image (*.png)", "SVG image (*.svg)", "PDF document (*.pdf)"}));
    EXPECT_EQ(seen->selected, "PNG image (*.png)");
    EXPECT_EQ(QImage(path("corvane-graphic.png")).size(), figureSize());
}

TEST_F(FigureExportTest, ANameWithoutSuffixTakesTheChosenFormat) {
    struct Case {
        const char* name;
        std::optional<QString> filter; // nothing: left as the dialog starts
        const char* saved;
    };
    const std::vector<Case> cases{
        {"svg chosen", "SVG image (*.svg)", "figure.svg"},
        {"filter left alone", std::nullopt, "figure.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir folder(directory_.path());
        for (const QString& entry : folder.entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::remove(folder.filePath(entry)));
        }
        EXPECT_FALSE(saveAs(path("figure"), c.filter).shown);
        EXPECT_TRUE(QFile::exists(path(c.saved)));
        EXPECT_FALSE(QFile::exists(path("figure")));
    }
}

TEST_F(FigureExportTest, ACancelledDialogWritesNothingAndWarnsOfNothing) {
    CapturedErrors errors;
    EXPECT_FALSE(saveAs(std::nullopt).shown);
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
    ::testing::Values(FailingCase{"MissingFolder", "no/such/folder/figure.png", "could not save"},
                      FailingCase{"UnknownFormat", "figure.jpg", "must end in .png, .svg or .pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

const std::vector<const char*> figureNames{"figure.png", "figure.svg", "figure.pdf"};

// As on a full disk: the file stops growing part-way through the figure.
TEST_F(FigureExportTest, AWriteThatStopsPartWayKeepsTheOldFileAndIsReported) {
    constexpr rlim_t limit = 4096;
    for (const char* name : figureNames) {
        SCOPED_TRACE(name);
        const QString fileName = path(name);
        ASSERT_GT(renderFigure(window_->view(), *figureFormat(fileName), fileName).size(), limit)
            << "the figure fits under the limit; nothing would stop part-way";
        {
            QFile old(fileName);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write("the old figure\n"), 15);
        }
        CapturedErrors errors;
        Warning warning;
        {
            const testing::FileSizeLimit lower(limit);
            warning = saveAs(fileName);
        }
        EXPECT_EQ(contents(fileName), "the old figure\n");
        EXPECT_TRUE(warning.shown);
        EXPECT_TRUE(warning.text.startsWith("file error: could not save \"" +
                                            QDir::toNativeSeparators(fileName) + "\": "))
            << warning.text.toStdString();
        EXPECT_EQ(errors.text(), warning.text.toStdString() + "\n");
    }
    EXPECT_EQ(
        QDir(directory_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{"figure.pdf", "figure.png", "figure.svg"}))
        << "temporary files left";
}

// Every format's bytes go out in one write whose count is checked: a device that takes
// only part of them, or fails, fails the save.
TEST_F(FigureExportTest, ADeviceThatStopsPartWayFailsTheWrite) {
    using testing::FailingDevice;
    for (const char* name : figureNames) {
        SCOPED_TRACE(name);
        const QString fileName = QStringLiteral("/tmp/") + name;
        const QByteArray bytes = renderFigure(window_->view(), *figureFormat(fileName), fileName);
        ASSERT_GT(bytes.size(), 1);
        const qint64 half = bytes.size() / 2;
        struct Case {
            const char* name;
            qint64 capacity;
            FailingDevice::Mode mode;
            QString reason;
        };
        const std::vector<Case> cases{
            {"short count", half, FailingDevice::Mode::ShortCount,
             QStringLiteral("only %1 of %2 bytes could be written").arg(half).arg(bytes.size())},
            {"last byte short", bytes.size() - 1, FailingDevice::Mode::ShortCount,
             QStringLiteral("only %1 of %2 bytes could be written")
                 .arg(bytes.size() - 1)
                 .arg(bytes.size())},
            {"error", 0, FailingDevice::Mode::Error, QStringLiteral("device full")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FailingDevice device(c.capacity, c.mode);
            try {
                writeAll(device, bytes, fileName);
                ADD_FAILURE() << "the write succeeded";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.kind(), FailureKind::File);
                EXPECT_EQ(failure.message(), "could not save \"" + fileName.toStdString() +
                                                 "\": " + c.reason.toStdString());
            }
            EXPECT_EQ(device.received, bytes.left(c.capacity));
        }
        FailingDevice roomy(bytes.size(), FailingDevice::Mode::ShortCount);
        writeAll(roomy, bytes, fileName);
        EXPECT_EQ(roomy.received, bytes);
    }
}

} // namespace
} // namespace corvane
