// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/titration/fit_panel.h"

#include "desktop/axis_view.h"
#include "desktop/chart_panel.h"
#include "desktop/checked_save.h"
#include "desktop/dialogs.h"
#include "model/failure.h"
#include "analysis/fit_parameter_names.h"
#include "analysis/fit_report.h"
#include "desktop/handler_boundary.h"
#include "form/number_parsing.h"
#include "model/number_text.h"
#include "analysis/point_list.h"

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

using namespace analysis;

// About a microsecond per point and parameter and evaluation, and a few dozen evaluations:
// beyond this many point-parameters a fit may take more than 100 ms.
constexpr std::size_t largestFitAtOnce = 3000;

std::vector<FreeParameter> offeredParameters(const TitrationSetup& setup) {
    std::vector<FreeParameter> offered;
    for (std::size_t i = 0; i < setup.sample.acids.size(); ++i) {
        for (std::size_t j = 0; j < setup.sample.acids[i].pks.size(); ++j) {
            offered.push_back({FitQuantity::Pka, i, j, 0});
        }
        offered.push_back({FitQuantity::AcidConcentration, i, 0, 0});
    }
    for (FitQuantity quantity : {FitQuantity::StrongBase, FitQuantity::StrongAcid,
                                 FitQuantity::TitrantConcentration, FitQuantity::PhOffset}) {
        offered.push_back({quantity, 0, 0, 0});
    }
    return offered;
}

FitProblem problemFor(const TitrationSetup& setup) {
    FitProblem problem;
    problem.titrations.resize(1);
    problem.titrations[0].setup = setup;
    return problem;
}

double sigmaField(const QLineEdit& field, const char* name) {
    try {
        return parseNumber(field.text().toStdString());
    } catch (const Failure&) {
        std::throw_with_nested(Failure(FailureKind::Value, std::string(name) + ": Not a float"));
    }
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

FitPanel::FitPanel(Hooks hooks, QWidget* parent)
    : QGroupBox(QStringLiteral("Fit to the measured data"), parent), hooks_(std::move(hooks)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Free parameters:"), this));
    parameterArea_ = new QWidget(this);
    parameterGrid_ = new QGridLayout(parameterArea_);
    parameterGrid_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(parameterArea_);

    auto* sigmas = new QHBoxLayout;
    sigmaPh_ = new QLineEdit(QString::fromStdString(shortestText(defaultSigmaPh)), this);
    sigmaVolume_ = new QLineEdit(QString::fromStdString(shortestText(defaultSigmaVolume)), this);
    sigmaPh_->setToolTip(QStringLiteral("error of a pH reading"));
    sigmaVolume_->setToolTip(QStringLiteral("error of a volume reading, mL (0: plain pH "
                                            "residuals)"));
    sigmas->addWidget(new QLabel(QStringLiteral("σ pH"), this));
    sigmas->addWidget(sigmaPh_);
    sigmas->addWidget(new QLabel(QStringLiteral("σ V (mL)"), this));
    sigmas->addWidget(sigmaVolume_);
    layout->addLayout(sigmas);
    auto* excluded = new QHBoxLayout;
    exclude_ = new QLineEdit(this);
    exclude_->setPlaceholderText(QStringLiteral("e.g. 3,7-9"));
    exclude_->setToolTip(QStringLiteral("points left out of the fit, counted from 1 in the "
                                        "order of the file"));
    excluded->addWidget(new QLabel(QStringLiteral("Exclude points"), this));
    excluded->addWidget(exclude_);
    layout->addLayout(excluded);

    auto* buttons = new QHBoxLayout;
    fit_ = new QPushButton(QStringLiteral("Fit"), this);
    use_ = new QPushButton(QStringLiteral("Use fitted values"), this);
    use_->setToolTip(QStringLiteral("The first component's pKa values into the main window"));
    saveReport_ = new QPushButton(QStringLiteral("Save report…"), this);
    savePoints_ = new QPushButton(QStringLiteral("Save points…"), this);
    for (QPushButton* button : {fit_, use_, saveReport_, savePoints_}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    table_ = new QTableWidget(0, 4, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value"),
                                       QStringLiteral("Std. error"),
                                       QStringLiteral("95 % interval")});
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);
    statistics_ = new QLabel(this);
    statistics_->setWordWrap(true);
    statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(statistics_);

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Residuals (measured − model pH)"));
    chart->legend()->hide();
    volumeAxis_ = new QValueAxis;
    volumeAxis_->setTitleText(QStringLiteral("Titrant volume (mL)"));
    residualAxis_ = new QValueAxis;
    residualAxis_->setTitleText(QStringLiteral("pH"));
    chart->addAxis(volumeAxis_, Qt::AlignBottom);
    chart->addAxis(residualAxis_, Qt::AlignLeft);
    residualSeries_ = new QScatterSeries;
    residualSeries_->setMarkerSize(7);
    chart->addSeries(residualSeries_);
    residualSeries_->attachAxis(volumeAxis_);
    residualSeries_->attachAxis(residualAxis_);
    keepTicksRound(*volumeAxis_);
    keepTicksRound(*residualAxis_);
    residuals_ = new ChartPanel(
        chart, [] {},
        [](QPointF value) {
            return QStringLiteral("V %1 mL    residual %2")
                .arg(QString::number(value.x(), 'f', 3), QString::number(value.y(), 'g', 3));
        },
        QStringLiteral("corvane-residuals.png"), nullptr);
    // Its chart tools keep no shortcuts: the curve's own hold them.
    residuals_->tools().resetAction().setShortcut({});
    residuals_->tools().saveAction().setShortcut({});

    watcher_ = new QFutureWatcher<Outcome>(this);
    connect(watcher_, &QFutureWatcher<Outcome>::finished, this,
            guarded([this] { finish(watcher_->result()); }));
    connect(fit_, &QPushButton::clicked, this, guarded([this] { startFit(); }));
    connect(use_, &QPushButton::clicked, this, guarded([this] { useFittedValues(); }));
    connect(saveReport_, &QPushButton::clicked, this, guarded([this] { saveReport(); }));
    connect(savePoints_, &QPushButton::clicked, this, guarded([this] { savePoints(); }));
    for (QPushButton* button : {use_, saveReport_, savePoints_}) {
        button->setEnabled(false);
    }
}

void FitPanel::refreshParameters() {
    std::vector<QString> ticked;
    for (QCheckBox* box : boxes_) {
        if (box->isChecked()) {
            ticked.push_back(box->text());
        }
    }
    const bool first = boxes_.empty();
    std::vector<FreeParameter> offered;
    FitProblem problem;
    try {
        const TitrationSetup setup = hooks_.setup();
        offered = offeredParameters(setup);
        problem = problemFor(setup);
    } catch (const Failure&) {
        return; // the inputs name their fault themselves; the boxes stay as they were
    }
    for (QCheckBox* box : boxes_) {
        delete box;
    }
    boxes_.clear();
    offered_ = offered;
    constexpr int columns = 4;
    for (std::size_t k = 0; k < offered_.size(); ++k) {
        const QString name = QString::fromStdString(parameterName(problem, offered_[k]));
        auto* box = new QCheckBox(name, parameterArea_);
        const bool wasTicked = std::find(ticked.begin(), ticked.end(), name) != ticked.end();
        box->setChecked(first ? offered_[k].quantity == FitQuantity::Pka : wasTicked);
        parameterGrid_->addWidget(box, static_cast<int>(k) / columns,
                                  static_cast<int>(k) % columns);
        boxes_.push_back(box);
    }
}

QCheckBox* FitPanel::parameterBox(const QString& name) const {
    for (QCheckBox* box : boxes_) {
        if (box->text() == name) {
            return box;
        }
    }
    return nullptr;
}

FitProblem FitPanel::problemToFit() const {
    const std::vector<MeasuredPoint>* points = hooks_.points();
    if (points == nullptr) {
        throw Failure(FailureKind::Data, "no measured titration is loaded: load one to fit");
    }
    const TitrationSetup setup = hooks_.setup();
    FitProblem problem = problemFor(setup);
    problem.titrations[0].points = *points;
    problem.options.sigmaPh = sigmaField(*sigmaPh_, "sigma pH");
    problem.options.sigmaVolume = sigmaField(*sigmaVolume_, "sigma V");
    const std::string excluded = exclude_->text().trimmed().toStdString();
    if (!excluded.empty()) {
        problem.titrations[0].excluded.assign(points->size(), false);
        try {
            markPoints(excluded, problem.titrations[0].excluded);
        } catch (const Failure& failure) {
            throw Failure(failure.kind(), "Exclude points: " + failure.message());
        }
    }
    const std::vector<FreeParameter> offered = offeredParameters(setup);
    for (std::size_t k = 0; k < boxes_.size() && k < offered_.size(); ++k) {
        // Boxes made for another setup name nothing this one has.
        if (boxes_[k]->isChecked() &&
            std::find(offered.begin(), offered.end(), offered_[k]) != offered.end()) {
            problem.free.push_back(offered_[k]);
        }
    }
    return problem;
}

void FitPanel::startFit() {
    if (isRunning()) {
        return;
    }
    FitProblem problem;
    try {
        problem = problemToFit();
    } catch (const Failure& failure) {
        statistics_->setText(
            QStringLiteral("Not fitted: %1").arg(QString::fromStdString(failure.message())));
        throw;
    }
    const std::size_t work = usedPoints(problem) * (problem.free.size() + 1);
    const auto run = [problem] {
        Outcome outcome;
        try {
            outcome.result = fitTitrations(problem);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    };
    problem_ = problem;
    if (work <= largestFitAtOnce) {
        finish(run());
        return;
    }
    fit_->setEnabled(false);
    statistics_->setText(QStringLiteral("Fitting %1 points…").arg(usedPoints(problem)));
    watcher_->setFuture(QtConcurrent::run(run));
}

bool FitPanel::isRunning() const {
    return watcher_->isRunning();
}

void FitPanel::waitForFit() {
    while (isRunning()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QApplication::processEvents();
}

void FitPanel::finish(Outcome outcome) {
    fit_->setEnabled(true);
    if (outcome.failure) {
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const std::exception& failure) {
            statistics_->setText(
                QStringLiteral("Not fitted: %1").arg(QString::fromUtf8(failure.what())));
            throw;
        }
    }
    result_ = std::move(outcome.result);
    show(*result_);
}

void FitPanel::show(const FitResult& result) {
    table_->setRowCount(static_cast<int>(result.parameters.size()));
    for (std::size_t j = 0; j < result.parameters.size(); ++j) {
        const FittedParameter& parameter = result.parameters[j];
        const int row = static_cast<int>(j);
        const double error = parameter.standardError;
        table_->setItem(row, 0, cell(QString::fromStdString(parameter.name)));
        table_->setItem(row, 1, cell(QString::fromStdString(valueText(parameter.value, error))));
        table_->setItem(row, 2, cell(QString::fromStdString(significantText(error, 2))));
        table_->setItem(row, 3,
                        cell(QString::fromStdString(valueText(parameter.lower95, error) + " to " +
                                                    valueText(parameter.upper95, error))));
    }
    QString equivalences;
    for (const FittedEquivalence& point : result.equivalences) {
        equivalences +=
            QStringLiteral("; V_eq %1 ± %2 mL")
                .arg(QString::fromStdString(valueText(point.volume, point.standardError)),
                     QString::fromStdString(significantText(point.standardError, 2)));
    }
    statistics_->setText(
        QStringLiteral("%1 points, %2 free, residual SD %3 pH, χ²/dof %4, %5 iterations%6. %7.")
            .arg(result.points)
            .arg(result.parameters.size())
            .arg(QString::fromStdString(significantText(result.residualSd, 3)),
                 QString::fromStdString(significantText(result.reducedChiSquare, 3)))
            .arg(result.summary.iterations)
            .arg(equivalences, QString::fromStdString(result.summary.stopReason)));

    QList<QPointF> residuals;
    double low = 0;
    double high = 0;
    double last = 0;
    for (const FittedPoint& point : result.table) {
        residuals.append(QPointF(point.volume, point.residual));
        low = std::min(low, point.residual);
        high = std::max(high, point.residual);
        last = std::max(last, point.volume);
    }
    residualSeries_->replace(residuals);
    const double reach = std::max({std::fabs(low), std::fabs(high), 1e-6}) * 1.1;
    volumeAxis_->setRange(0, last > 0 ? last : 1);
    residualAxis_->setRange(-reach, reach);
    for (QPushButton* button : {use_, saveReport_, savePoints_}) {
        button->setEnabled(true);
    }
    if (hooks_.fitted) {
        hooks_.fitted(result);
    }
}

void FitPanel::useFittedValues() {
    if (!result_ || result_->setups.empty() || result_->setups[0].sample.acids.empty()) {
        throw Failure(FailureKind::Value, "no fitted pKa values to use: fit a sample with a "
                                          "component first");
    }
    hooks_.useValues(result_->setups[0].sample.acids[0].pks);
}

std::string FitPanel::reportText() const {
    if (!result_ || !problem_) {
        throw Failure(FailureKind::Value, "nothing has been fitted yet");
    }
    return fitReportText(*problem_, *result_, true);
}

void FitPanel::saveText(const QString& caption, const QString& filter, const QString& suggested,
                        const std::string& text) {
    const std::optional<dialogs::SaveChoice> chosen =
        dialogs::saveFileName(this, caption, {filter, QStringLiteral("All Files (*)")}, suggested);
    if (!chosen) {
        return;
    }
    try {
        saveBytes(chosen->fileName, QByteArray::fromStdString(text));
    } catch (const Failure& failure) {
        dialogs::warning(this, QStringLiteral("Corvane: Save failed"),
                         QString::fromStdString(failure.message()));
        throw;
    }
}

void FitPanel::saveReport() {
    saveText(QStringLiteral("Save fit report"), QStringLiteral("Text (*.txt)"),
             QStringLiteral("corvane-fit.txt"), reportText());
}

void FitPanel::savePoints() {
    if (!result_ || !problem_) {
        throw Failure(FailureKind::Value, "nothing has been fitted yet");
    }
    saveText(QStringLiteral("Save fitted points"), QStringLiteral("CSV table (*.csv)"),
             QStringLiteral("corvane-fit-points.csv"), residualsCsv(*problem_, *result_));
}

} // namespace corvane
