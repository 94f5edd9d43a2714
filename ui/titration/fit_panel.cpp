// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/titration/fit_panel.h"

#include "analysis/fit_report.h"
#include "analysis/offered_parameters.h"
#include "desktop/checked_save.h"
#include "desktop/dialogs.h"
#include "desktop/handler_boundary.h"
#include "form/fit_form.h"
#include "form/fit_report_heading.h"
#include "form/number_parsing.h"
#include "model/failure.h"
#include "model/number_text.h"
#include "ui/titration/residuals_chart.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION names the program's version in saved reports"
#endif

namespace corvane {

namespace {

using namespace analysis;

// About a microsecond per point and parameter and evaluation, and a few dozen evaluations:
// beyond this many point-parameters a fit may take more than 100 ms.
constexpr std::size_t largestFitAtOnce = 3000;

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QLabel* banner(QWidget* parent, const QString& style) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(style);
    label->hide();
    return label;
}

// What the fit's inputs are to the form layer.
class FitInputs final : public FitForm {
public:
    FitInputs(const QLineEdit& sigmaPh, const QLineEdit& sigmaVolume, const QLineEdit& excluded,
              const std::vector<QCheckBox*>& boxes)
        : sigmaPh_(sigmaPh), sigmaVolume_(sigmaVolume), excluded_(excluded), boxes_(boxes) {}
    std::string text(FitInput input) const override {
        switch (input) {
        case FitInput::SigmaPh:
            return sigmaPh_.text().toStdString();
        case FitInput::SigmaVolume:
            return sigmaVolume_.text().toStdString();
        case FitInput::Excluded:
            break;
        }
        return excluded_.text().toStdString();
    }
    bool ticked(std::string_view name) const override {
        const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        return std::any_of(boxes_.begin(), boxes_.end(), [&](const QCheckBox* box) {
            return box->isChecked() && box->text() == wanted;
        });
    }

private:
    const QLineEdit& sigmaPh_;
    const QLineEdit& sigmaVolume_;
    const QLineEdit& excluded_;
    const std::vector<QCheckBox*>& boxes_;
};

// A fitted value as text a user would type: the digits its standard error supports.
double roundedToError(double value, double standardError) {
    return parseNumber(valueText(value, standardError));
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
    // The analysis layer's own defaults: the window fits as the calculator does.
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
    use_->setToolTip(QStringLiteral("Every pKa of the first component into the main window, "
                                    "its fitted concentration into the sample's row"));
    saveReport_ = new QPushButton(QStringLiteral("Save report…"), this);
    savePoints_ = new QPushButton(QStringLiteral("Save points…"), this);
    for (QPushButton* button : {fit_, use_, saveReport_, savePoints_}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Right under the buttons: whoever pressed Fit is looking there.
    failure_ = banner(this, QStringLiteral("background: #f8d7da; color: #721c24; padding: 3px; "
                                           "border-radius: 2px"));
    failure_->setObjectName(QStringLiteral("fitFailure"));
    outOfDateNote_ = banner(this, QStringLiteral("background: #fff3cd; color: #6b4e00; "
                                                 "padding: 3px; border-radius: 2px"));
    outOfDateNote_->setText(QStringLiteral("Out of date: the inputs changed since this fit. "
                                           "Press Fit."));
    layout->addWidget(failure_);
    layout->addWidget(outOfDateNote_);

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

    residuals_ = new ResidualsChart(nullptr);

    watcher_ = new QFutureWatcher<Outcome>(this);
    connect(watcher_, &QFutureWatcher<Outcome>::finished, this,
            guarded([this] { finish(watcher_->result()); }));
    connect(fit_, &QPushButton::clicked, this, guarded([this] { startFit(); }));
    connect(use_, &QPushButton::clicked, this, guarded([this] { useFittedValues(); }));
    connect(saveReport_, &QPushButton::clicked, this, guarded([this] { saveReport(); }));
    connect(savePoints_, &QPushButton::clicked, this, guarded([this] {
                requireCurrent();
                savePoints();
            }));
    for (QLineEdit* field : {sigmaPh_, sigmaVolume_, exclude_}) {
        connect(field, &QLineEdit::textEdited, this, [this] { markOutOfDate(); });
    }
    setResultButtons(false);
}

QScatterSeries& FitPanel::residualSeries() const {
    return residuals_->series();
}

void FitPanel::refreshParameters() {
    std::vector<QString> ticked;
    std::vector<QString> shown;
    for (QCheckBox* box : boxes_) {
        shown.push_back(box->text());
        if (box->isChecked()) {
            ticked.push_back(box->text());
        }
    }
    std::vector<std::string> names;
    std::vector<FreeParameter> offered;
    try {
        const TitrationSetup setup = hooks_.request().setup;
        names = offeredParameterNames(setup);
        offered = offeredParameters(setup);
    } catch (const Failure&) {
        return; // the inputs name their fault themselves; the boxes stay as they were
    }
    for (QCheckBox* box : boxes_) {
        delete box;
    }
    boxes_.clear();
    constexpr int columns = 4;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const QString name = QString::fromStdString(names[k]);
        auto* box = new QCheckBox(name, parameterArea_);
        // A box seen before keeps its tick; a new one starts as the first did: pKa values
        // free, the rest held at their typed values.
        const bool seen = std::find(shown.begin(), shown.end(), name) != shown.end();
        const bool wasTicked = std::find(ticked.begin(), ticked.end(), name) != ticked.end();
        box->setChecked(seen ? wasTicked : offered[k].quantity == FitQuantity::Pka);
        parameterGrid_->addWidget(box, static_cast<int>(k) / columns,
                                  static_cast<int>(k) % columns);
        connect(box, &QCheckBox::toggled, this, [this] { markOutOfDate(); });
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

FitProblem FitPanel::problemToFit(const TitrationRequest& request) const {
    const std::vector<MeasuredPoint>* points = hooks_.points();
    if (points == nullptr) {
        throw Failure(FailureKind::Data, "no measured titration is loaded: load one to fit");
    }
    const FitInputs inputs(*sigmaPh_, *sigmaVolume_, *exclude_, boxes_);
    return readFitProblem(inputs, request.setup, *points, hooks_.dataFile().toStdString());
}

void FitPanel::startFit() {
    if (isRunning()) {
        return;
    }
    Source source;
    try {
        source.request = hooks_.request();
        source.problem = problemToFit(source.request);
    } catch (const Failure& failure) {
        showFailure(failure.message(), whatToTryNext(failure.kind(), failure.message()));
        throw;
    }
    const QString date =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    source.heading = fitReportHeading(source.request, source.problem.titrations[0].label,
                                      CORVANE_VERSION, date.toStdString());
    source.generation = dataGeneration_;
    const std::size_t work = usedPoints(source.problem) * (source.problem.free.size() + 1);
    const auto run = [problem = source.problem] {
        Outcome outcome;
        try {
            outcome.result = fitTitrations(problem);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    };
    running_ = std::move(source);
    changedWhileRunning_ = false;
    if (work <= largestFitAtOnce) {
        finish(run());
        return;
    }
    fit_->setEnabled(false);
    statistics_->setText(QStringLiteral("Fitting %1 points…").arg(usedPoints(running_->problem)));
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
    Source source = std::move(*running_);
    running_.reset();
    if (source.generation != dataGeneration_) {
        statistics_->clear();
        return; // fitted to data that are gone
    }
    if (outcome.failure) {
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const Failure& failure) {
            showFailure(failure.message(), whatToTryNext(failure.kind(), failure.message()));
            throw;
        } catch (const std::exception& failure) {
            showFailure(failure.what(), {});
            throw;
        }
    }
    failure_->hide();
    source_ = std::move(source);
    result_ = std::move(outcome.result);
    outOfDate_ = false;
    show(*result_);
    if (changedWhileRunning_) {
        markOutOfDate();
    }
}

void FitPanel::showFailure(const std::string& message, const std::string& advice) {
    // No values of an earlier fit stay beside the news that this one failed.
    dropResults();
    failure_->setText(QStringLiteral("Not fitted: %1.%2")
                          .arg(QString::fromStdString(message),
                               advice.empty()
                                   ? QString()
                                   : QStringLiteral(" ") + QString::fromStdString(advice)));
    failure_->show();
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            scroll->ensureWidgetVisible(failure_);
            break;
        }
    }
}

void FitPanel::dropResults() {
    const bool hadResult = result_.has_value();
    result_.reset();
    source_.reset();
    outOfDate_ = false;
    outOfDateNote_->hide();
    table_->setRowCount(0);
    statistics_->clear();
    residuals_->clear();
    setResultButtons(false);
    if (hadResult && hooks_.fitted) {
        hooks_.fitted(nullptr);
    }
}

void FitPanel::markOutOfDate() {
    if (isRunning()) {
        changedWhileRunning_ = true;
    }
    if (!result_ || outOfDate_) {
        return;
    }
    outOfDate_ = true;
    outOfDateNote_->show();
    residuals_->markOutOfDate(true);
    setResultButtons(false);
}

void FitPanel::clearResults() {
    ++dataGeneration_;
    failure_->hide();
    dropResults();
}

void FitPanel::setResultButtons(bool enabled) {
    for (QPushButton* button : {use_, saveReport_, savePoints_}) {
        button->setEnabled(enabled);
    }
}

void FitPanel::requireCurrent() const {
    if (!result_ || !source_) {
        throw Failure(FailureKind::Value, "nothing has been fitted yet");
    }
    if (outOfDate_) {
        throw Failure(FailureKind::Value, "the fit is out of date: its inputs changed since; "
                                          "press Fit");
    }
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
    residuals_->showResiduals(result);
    outOfDateNote_->hide();
    setResultButtons(true);
    if (hooks_.fitted) {
        hooks_.fitted(&result);
    }
}

void FitPanel::useFittedValues() {
    requireCurrent();
    if (result_->setups.empty() || result_->setups[0].sample.acids.empty()) {
        throw Failure(FailureKind::Value, "no fitted pKa values to use: fit a sample with a "
                                          "component first");
    }
    std::vector<double> pks = result_->setups[0].sample.acids[0].pks;
    std::optional<double> concentration;
    for (const FittedParameter& parameter : result_->parameters) {
        const FreeParameter& which = parameter.parameter;
        if (which.acid != 0) {
            continue;
        }
        if (which.quantity == FitQuantity::Pka && which.pka < pks.size()) {
            pks[which.pka] = roundedToError(parameter.value, parameter.standardError);
        } else if (which.quantity == FitQuantity::AcidConcentration) {
            // The row holds the substance; the fit, its acid molecules (units per formula unit).
            const std::vector<SampleComponent>& components = source_->request.sample.components;
            const double units = components.empty() ? 1.0 : components[0].acidUnits;
            concentration =
                roundedToError(parameter.value / units, parameter.standardError / units);
        }
    }
    const std::string concentrationText = concentration ? shortestText(*concentration) : "";
    // Writing the concentration changes the window's inputs, which marks this fit out of date.
    hooks_.usePkas(pks);
    if (concentration && hooks_.useConcentration) {
        hooks_.useConcentration(QString::fromStdString(concentrationText));
    }
}

std::string FitPanel::reportText() const {
    requireCurrent();
    return source_->heading + "\n" + fitReportText(source_->problem, *result_, true);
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
    if (!result_ || !source_) {
        throw Failure(FailureKind::Value, "nothing has been fitted yet");
    }
    saveText(QStringLiteral("Save fitted points"), QStringLiteral("CSV table (*.csv)"),
             QStringLiteral("corvane-fit-points.csv"), residualsCsv(source_->problem, *result_));
}

} // namespace corvane
