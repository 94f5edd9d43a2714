// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit_model.h"

#include "analysis/volume_correction.h"
#include "model/ph_derivatives.h"
#include "model/solution_parameter.h"

namespace corvane::analysis {

namespace {

// The quantity of the chemistry a free parameter is; the offset has none.
SolutionParameter chemistryParameter(const FreeParameter& parameter) {
    switch (parameter.quantity) {
    case FitQuantity::Pka:
        return SolutionParameter::pKa(parameter.acid, parameter.pka);
    case FitQuantity::AcidConcentration:
        return SolutionParameter::acidConcentration(parameter.acid);
    case FitQuantity::StrongBase:
        return SolutionParameter::strongBase();
    case FitQuantity::StrongAcid:
        return SolutionParameter::strongAcid();
    case FitQuantity::TitrantConcentration:
    case FitQuantity::PhOffset:
        break;
    }
    return SolutionParameter::titrantConcentration();
}

bool concerns(const FreeParameter& parameter, std::size_t titration) {
    return parameter.quantity == FitQuantity::Pka || parameter.titration == titration;
}

} // namespace

FitModel::FitModel(FitProblem problem) : problem_((checkFitProblem(problem), std::move(problem))) {
    // Shared constants: every titration starts from the first one's pKa values.
    const std::vector<AcidComponent>& acids = problem_.titrations.front().setup.sample.acids;
    for (FitTitration& titration : problem_.titrations) {
        for (std::size_t i = 0; i < acids.size(); ++i) {
            titration.setup.sample.acids[i].pks = acids[i].pks;
        }
    }
    for (std::size_t t = 0; t < problem_.titrations.size(); ++t) {
        const FitTitration& titration = problem_.titrations[t];
        for (std::size_t i = 0; i < titration.points.size(); ++i) {
            if (titration.excluded.empty() || !titration.excluded[i]) {
                points_.push_back({t, i, titration.points[i].volume, titration.points[i].pH});
            }
        }
    }
}

std::vector<double> FitModel::start() const {
    std::vector<double> theta;
    for (const FreeParameter& parameter : problem_.free) {
        const FitTitration& titration = problem_.titrations[parameter.titration];
        const Solution& sample = titration.setup.sample;
        switch (parameter.quantity) {
        case FitQuantity::Pka:
            theta.push_back(
                problem_.titrations.front().setup.sample.acids[parameter.acid].pks[parameter.pka]);
            break;
        case FitQuantity::AcidConcentration:
            theta.push_back(sample.acids[parameter.acid].concentration);
            break;
        case FitQuantity::StrongBase:
            theta.push_back(sample.strongBase);
            break;
        case FitQuantity::StrongAcid:
            theta.push_back(sample.strongAcid);
            break;
        case FitQuantity::TitrantConcentration:
            theta.push_back(titration.setup.titrantConcentration);
            break;
        case FitQuantity::PhOffset:
            theta.push_back(titration.phOffset);
            break;
        }
    }
    return theta;
}

std::vector<TitrationSetup> FitModel::setupsAt(std::span<const double> theta) const {
    std::vector<TitrationSetup> setups;
    for (const FitTitration& titration : problem_.titrations) {
        setups.push_back(titration.setup);
    }
    for (std::size_t j = 0; j < theta.size(); ++j) {
        const FreeParameter& parameter = problem_.free[j];
        Solution& sample = setups[parameter.titration].sample;
        switch (parameter.quantity) {
        case FitQuantity::Pka:
            for (TitrationSetup& setup : setups) {
                setup.sample.acids[parameter.acid].pks[parameter.pka] = theta[j];
            }
            break;
        case FitQuantity::AcidConcentration:
            sample.acids[parameter.acid].concentration = theta[j];
            break;
        case FitQuantity::StrongBase:
            sample.strongBase = theta[j];
            break;
        case FitQuantity::StrongAcid:
            sample.strongAcid = theta[j];
            break;
        case FitQuantity::TitrantConcentration:
            setups[parameter.titration].titrantConcentration = theta[j];
            break;
        case FitQuantity::PhOffset:
            break;
        }
    }
    for (TitrationSetup& setup : setups) {
        Solution& sample = setup.sample;
        if (sample.strongBase < 0) {
            sample.strongAcid -= sample.strongBase;
            sample.strongBase = 0;
        }
        if (sample.strongAcid < 0) {
            sample.strongBase -= sample.strongAcid;
            sample.strongAcid = 0;
        }
    }
    return setups;
}

std::vector<double> FitModel::offsetsAt(std::span<const double> theta) const {
    std::vector<double> offsets;
    for (const FitTitration& titration : problem_.titrations) {
        offsets.push_back(titration.phOffset);
    }
    for (std::size_t j = 0; j < theta.size(); ++j) {
        if (problem_.free[j].quantity == FitQuantity::PhOffset) {
            offsets[problem_.free[j].titration] = theta[j];
        }
    }
    return offsets;
}

ModelEvaluation FitModel::evaluate(std::span<const double> theta) const {
    const std::vector<TitrationSetup> setups = setupsAt(theta);
    const std::vector<double> offsets = offsetsAt(theta);
    const std::size_t parameters = problem_.free.size();
    ModelEvaluation result;
    result.correction.resize(points_.size());
    result.pH.resize(points_.size());
    result.slope.resize(points_.size());
    result.jacobian.assign(points_.size() * parameters, 0.0);

    std::size_t row = 0;
    for (std::size_t t = 0; t < setups.size(); ++t) {
        // The slope first, then every free quantity of the chemistry this titration has.
        std::vector<SolutionParameter> asked = {SolutionParameter::titrantVolume()};
        std::vector<std::size_t> columns;
        std::vector<std::size_t> offsetColumns;
        for (std::size_t j = 0; j < parameters; ++j) {
            const FreeParameter& parameter = problem_.free[j];
            if (!concerns(parameter, t)) {
                continue;
            }
            if (parameter.quantity == FitQuantity::PhOffset) {
                offsetColumns.push_back(j);
            } else {
                asked.push_back(chemistryParameter(parameter));
                columns.push_back(j);
            }
        }
        TitrationDerivatives derivatives(setups[t]);
        for (; row < points_.size() && points_[row].titration == t; ++row) {
            const UsedPoint& point = points_[row];
            const double delta = volumeCorrection(derivatives, offsets[t], point.volume,
                                                  point.measured, problem_.options)
                                     .delta;
            const PhGradient gradient = derivatives.gradientAt(point.volume + delta, asked);
            result.correction[row] = delta;
            result.pH[row] = gradient.pH + offsets[t];
            result.slope[row] = gradient.derivatives[0];
            double* jacobianRow = result.jacobian.data() + row * parameters;
            for (std::size_t k = 0; k < columns.size(); ++k) {
                jacobianRow[columns[k]] = gradient.derivatives[k + 1];
            }
            for (std::size_t column : offsetColumns) {
                jacobianRow[column] = 1.0;
            }
        }
    }
    return result;
}

} // namespace corvane::analysis
