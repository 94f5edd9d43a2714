// SPDX-License-Identifier: GPL-3.0-or-later
#include "titrant_panel.h"

#include "handler_boundary.h"
#include "sample_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace corvane {

namespace {

std::size_t indexOf(TitrationInput input) {
    return static_cast<std::size_t>(input);
}

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TitrantPanel::TitrantPanel(QWidget* parent) : QWidget(parent) {
    auto* form = form_ = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto addChoice = [&](const QString& label, const QStringList& entries) {
        auto* choice = new QComboBox(this);
        choice->addItems(entries);
        choice->setAccessibleName(label);
        form->addRow(label, choice);
        connect(choice, &QComboBox::currentIndexChanged, this, [this] {
            if (changed_) {
                changed_();
            }
        });
        return choice;
    };
    for (TitrationInput input : titrationInputs) {
        if (!holds(input)) {
            continue;
        }
        if (input == TitrationInput::TitrantConcentration) {
            titrant_ =
                addChoice(QStringLiteral("Titrant"), {QStringLiteral("Strong base (NaOH)"),
                                                      QStringLiteral("Strong acid (HCl)"),
                                                      QStringLiteral("Solution of components")});
            connect(titrant_, &QComboBox::currentIndexChanged, this,
                    &TitrantPanel::showTitrantInputs);
        }
        auto* field = new QLineEdit(fromStd(defaultText(input)), this);
        field->setAccessibleName(fromStd(inputLabel(input)));
        form->addRow(fromStd(inputLabel(input)), field);
        fields_[indexOf(input)] = field;
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (changed_) {
                changed_();
            }
        });
        connect(field, &QLineEdit::returnPressed, this, guarded([this] {
                    if (enter_) {
                        enter_();
                    }
                }));
    }
    field(TitrationInput::FinalVolume)
        .setPlaceholderText(QStringLiteral("1.5 × last equivalence volume"));
    activity_ = addChoice(QStringLiteral("Activity correction"),
                          {QStringLiteral("None (ideal)"), QStringLiteral("Davies")});
}

bool TitrantPanel::holds(TitrationInput input) {
    return input != TitrationInput::StrongAcid && input != TitrationInput::StrongBase;
}

QLineEdit& TitrantPanel::field(TitrationInput input) const {
    return *fields_[indexOf(input)];
}

Titrant TitrantPanel::titrant() const {
    switch (titrant_->currentIndex()) {
    case 1:
        return Titrant::StrongAcid;
    case 2:
        return Titrant::Solution;
    default:
        return Titrant::StrongBase;
    }
}

void TitrantPanel::attachSolution(SamplePanel& solution) {
    solution_ = &solution;
    solution.setParent(this);
    int row = 0;
    QFormLayout::ItemRole role{};
    form_->getWidgetPosition(titrant_, &row, &role);
    form_->insertRow(row + 1, &solution);
    showTitrantInputs();
}

void TitrantPanel::showTitrantInputs() {
    const bool solution = titrant() == Titrant::Solution;
    form_->setRowVisible(&field(TitrationInput::TitrantConcentration), !solution);
    if (solution_ != nullptr) {
        form_->setRowVisible(solution_, solution);
    }
}

ActivityModel TitrantPanel::activity() const {
    return activity_->currentIndex() == 1 ? ActivityModel::Davies : ActivityModel::Ideal;
}

} // namespace corvane
