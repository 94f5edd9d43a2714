// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system itself as the complex-equilibria window edits it: the components with their
// totals, fixed p-values and titrant totals; the species and the solids formed from them.

#include "form/equilibria_request.h"
#include "ui/equilibria/row_table.h"

#include <QWidget>
#include <functional>
#include <vector>

class QTabWidget;

namespace corvane {

class ModelTables : public QWidget {
public:
    explicit ModelTables(QWidget* parent);

    RowTable& components() const { return *components_; }
    RowTable& species() const { return *species_; }
    RowTable& solids() const { return *solids_; }
    RowTable& table(EquilibriaTable which) const;
    // Brings the table's tab (species or solids) to the front.
    void showTable(EquilibriaTable which);

    std::vector<ComponentText> componentTexts() const;
    std::vector<FormedText> speciesTexts() const;
    std::vector<FormedText> solidTexts() const;
    // The names typed in the component table, blank ones left out, in row order.
    QStringList componentNames() const;

    void showModel(const equilibria::ModelFile& model);

    void onChanged(std::function<void()> changed);

private:
    RowTable* components_;
    RowTable* species_;
    RowTable* solids_;
    QTabWidget* formed_;
};

} // namespace corvane
