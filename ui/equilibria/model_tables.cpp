// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/equilibria/model_tables.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList componentHeaders() {
    QStringList headers;
    for (int column = 0; column < componentColumnCount; ++column) {
        headers.append(qtext(columnHeader(static_cast<ComponentColumn>(column))));
    }
    return headers;
}

QStringList formedHeaders(EquilibriaTable table) {
    QStringList headers;
    for (int column = 0; column < formedColumnCount; ++column) {
        headers.append(qtext(columnHeader(table, static_cast<FormedColumn>(column))));
    }
    return headers;
}

std::vector<FormedText> formedTexts(const RowTable& table) {
    std::vector<FormedText> texts;
    for (const std::vector<std::string>& row : table.rows()) {
        texts.push_back({row.at(0), row.at(1), row.at(2), row.at(3)});
    }
    return texts;
}

std::vector<std::vector<std::string>> formedCells(const std::vector<FormedText>& texts) {
    std::vector<std::vector<std::string>> cells;
    for (const FormedText& text : texts) {
        cells.push_back({text.name, text.formula, text.logConstant, text.source});
    }
    return cells;
}

} // namespace

ModelTables::ModelTables(QWidget* parent) : QWidget(parent) {
    auto* componentBox = new QGroupBox(QStringLiteral("Components"), this);
    components_ = new RowTable(componentHeaders(), componentBox);
    auto* componentLayout = new QVBoxLayout(componentBox);
    componentLayout->addWidget(components_);

    formed_ = new QTabWidget(this);
    species_ = new RowTable(formedHeaders(EquilibriaTable::Species), formed_);
    solids_ = new RowTable(formedHeaders(EquilibriaTable::Solids), formed_);
    formed_->addTab(species_, QStringLiteral("Species"));
    formed_->addTab(solids_, QStringLiteral("Solids"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(componentBox, 2);
    layout->addWidget(formed_, 3);
    components_->setMinimumHeight(140);
    formed_->setMinimumHeight(180);
}

RowTable& ModelTables::table(EquilibriaTable which) const {
    switch (which) {
    case EquilibriaTable::Species:
        return *species_;
    case EquilibriaTable::Solids:
        return *solids_;
    default:
        return *components_;
    }
}

void ModelTables::showTable(EquilibriaTable which) {
    if (which == EquilibriaTable::Species) {
        formed_->setCurrentWidget(species_);
    } else if (which == EquilibriaTable::Solids) {
        formed_->setCurrentWidget(solids_);
    }
}

std::vector<ComponentText> ModelTables::componentTexts() const {
    std::vector<ComponentText> texts;
    for (const std::vector<std::string>& row : components_->rows()) {
        texts.push_back({row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(5)});
    }
    return texts;
}

std::vector<FormedText> ModelTables::speciesTexts() const {
    return formedTexts(*species_);
}

std::vector<FormedText> ModelTables::solidTexts() const {
    return formedTexts(*solids_);
}

QStringList ModelTables::componentNames() const {
    QStringList names;
    for (int row = 0; row < components_->rowCount(); ++row) {
        const QString name = components_->text(row, 0).trimmed();
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

void ModelTables::showModel(const equilibria::ModelFile& model) {
    std::vector<std::vector<std::string>> cells;
    for (const ComponentText& text : componentRows(model)) {
        cells.push_back(
            {text.name, text.charge, text.total, text.fixedP, text.vessel, text.titrant});
    }
    components_->setRows(cells);
    species_->setRows(formedCells(speciesRows(model.system)));
    solids_->setRows(formedCells(solidRows(model.system)));
}

void ModelTables::onChanged(std::function<void()> changed) {
    components_->onChanged(changed);
    species_->onChanged(changed);
    solids_->onChanged(std::move(changed));
}

} // namespace corvane
