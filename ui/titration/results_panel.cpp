// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/titration/results_panel.h"

#include "model/charged_formula.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Figures as a reader wants them, whatever the process locale: QString::number never uses it.
QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}
QString significantCell(double value) {
    return QString::number(value, 'g', 4);
}
QString chargeText(int charge) {
    return charge > 0 ? QStringLiteral("+%1").arg(charge) : QString::number(charge);
}

QTableWidget* makeTable(QWidget* parent, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Headers and figures stay whole; the last column takes the room left.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // Rows as tall as a line of text: the tab is short, and four points of a triprotic acid
    // should be read at once.
    table->verticalHeader()->setMinimumSectionSize(table->fontMetrics().height() + 4);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

void setRow(QTableWidget& table, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column) {
        table.setItem(row, column, new QTableWidgetItem(cells[column])); // the table owns it
    }
}

} // namespace

QString volumeText(double volume) {
    return QString::number(volume, 'g', 6);
}

ResultsPanel::ResultsPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    outOfDate_ = new QLabel(
        QStringLiteral("Out of date: the inputs changed since these results were calculated. "
                       "Press Calculate."),
        this);
    outOfDate_->setObjectName(QStringLiteral("outOfDate"));
    outOfDate_->setWordWrap(true);
    outOfDate_->setStyleSheet(
        QStringLiteral("background: #fff3cd; color: #6b4e00; padding: 3px; border-radius: 2px"));
    outOfDate_->hide();
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("daviesNotice"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: #6b4e00"));
    notice_->hide();
    species_ = makeTable(this, {QStringLiteral("Component"), QStringLiteral("Species"),
                                QStringLiteral("Charge"), QStringLiteral("Concentration (mol/L)"),
                                QStringLiteral("Fraction")});
    equivalence_ = makeTable(
        this, {QStringLiteral("Point"), QStringLiteral("Volume (mL)"), QStringLiteral("pH")});
    layout->addWidget(outOfDate_);
    layout->addWidget(summary_);
    layout->addWidget(notice_);
    layout->addWidget(new QLabel(QStringLiteral("Sample before titration"), this));
    layout->addWidget(species_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Equivalence points"), this));
    layout->addWidget(equivalence_, 1);
}

void ResultsPanel::showResults(const TitrationResults& results) {
    showSample(results);
    showEquivalences(results);
    shown_ = true;
    outOfDate_->hide();
}

void ResultsPanel::markOutOfDate() {
    if (shown_) {
        outOfDate_->show();
    }
}

bool ResultsPanel::isOutOfDate() const {
    return !outOfDate_->isHidden();
}

void ResultsPanel::showSample(const TitrationResults& results) {
    const Equilibrium& sample = results.sample;
    const Sample& typed = results.request.sample;
    const bool davies = typed.activity == ActivityModel::Davies;
    QString summary = QStringLiteral("Sample pH %1").arg(fixed(sample.pH, 2));
    if (davies) {
        summary += QStringLiteral(", ionic strength %1 mol/L (Davies)")
                       .arg(significantCell(sample.ionicStrength));
    }
    summary_->setText(summary);
    const QString notice = QString::fromStdString(daviesNotice(typed));
    notice_->setText(notice);
    notice_->setVisible(!notice.isEmpty());

    int rows = 2;
    for (const ComponentSpeciation& component : sample.components) {
        rows += static_cast<int>(component.fractions.size());
    }
    species_->setRowCount(rows);
    int row = 0;
    for (std::size_t i = 0; i < sample.components.size(); ++i) {
        const AcidComponent& acid = typed.components[i].acid;
        const ComponentSpeciation& speciation = sample.components[i];
        const QString component = QString::fromStdString(componentName(typed, i));
        // Most protons first, as the acid loses them along the titration with a base.
        for (std::size_t protons = speciation.fractions.size(); protons-- > 0;) {
            const int charge = acid.speciesCharge(protons);
            setRow(*species_, row++,
                   {component, QString::fromStdString(speciesName(protons, charge)),
                    chargeText(charge), significantCell(speciation.concentrations[protons]),
                    significantCell(speciation.fractions[protons])});
        }
    }
    setRow(*species_, row++,
           {QStringLiteral("water"), QStringLiteral("H+"), QStringLiteral("+1"),
            significantCell(sample.hydrogen), QString()});
    setRow(*species_, row,
           {QStringLiteral("water"), QStringLiteral("OH-"), QStringLiteral("-1"),
            significantCell(sample.hydroxide), QString()});
}

void ResultsPanel::showEquivalences(const TitrationResults& results) {
    const Equivalences& points = results.equivalences;
    // The table lists the stoichiometric points; the inflection points are the chart's.
    std::vector<EquivalencePoint> stoichiometric;
    for (const EquivalencePoint& point : points.equivalence) {
        if (point.kind == EquivalenceKind::Stoichiometric) {
            stoichiometric.push_back(point);
        }
    }
    equivalence_->setRowCount(
        static_cast<int>(stoichiometric.size() + points.halfEquivalence.size()));
    int row = 0;
    for (std::size_t i = 0; i < stoichiometric.size(); ++i) {
        const EquivalencePoint& point = stoichiometric[i];
        setRow(*equivalence_, row++,
               {QStringLiteral("Equivalence %1").arg(i + 1), volumeText(point.volume),
                fixed(point.pH, 2)});
    }
    for (std::size_t i = 0; i < points.halfEquivalence.size(); ++i) {
        const EquivalencePoint& point = points.halfEquivalence[i];
        setRow(*equivalence_, row++,
               {QStringLiteral("Half-equivalence %1").arg(i + 1), volumeText(point.volume),
                fixed(point.pH, 2)});
    }
}

} // namespace corvane
