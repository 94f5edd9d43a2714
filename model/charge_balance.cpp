// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/charge_balance.h"

#include "model/failure.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace corvane {

namespace {

constexpr double ln10 = std::numbers::ln10;

// The product form multiplies stepwise constants by [H+]-like powers: with every |pKa| and
// |pH| below this, no product leaves the range of a double.
constexpr double moderateExponent = 100;
// Nor does any species fall below 10^-this of the most abundant one, so none underflows on
// the way out from it.
constexpr double moderateSpread = 280;

// 10^x as e^(x ln 10), with x ln 10 carried to twice a double's precision: a rounded product
// would err by up to |x| ulps, the correction keeps the result within a few ulps of 10^x at
// about half the cost of pow.
double tenTo(double x) {
    constexpr double ln10High = 2.302585092994045901;   // the double nearest ln 10
    constexpr double ln10Low = -2.1707562233822494e-16; // ln 10 - ln10High
    const double high = x * ln10High;
    const double low = std::fma(x, ln10High, -high) + x * ln10Low;
    const double power = std::exp(high);
    return std::isfinite(low) ? power * (1.0 + low) : power; // x infinite: 0 or infinity
}

// The sum a + b as an unevaluated pair: hi the rounded sum, lo its rounding error.
struct ExactSum {
    double hi = 0;
    double lo = 0;

    void add(double value) {
        const double sum = hi + value;
        const double virtualValue = sum - hi;
        lo += (hi - (sum - virtualValue)) + (value - virtualValue);
        hi = sum;
    }
    // c * k exactly, as a product and its rounding error.
    void addProduct(double c, double k) {
        const double product = c * k;
        add(product);
        lo += std::fma(c, k, -product);
    }
    double value() const { return hi + lo; }
};

} // namespace

// The step that binds the K-th proton turns charge z_K - 1 into z_K, so its pKa shifts by
// L ((z_K - 1)^2 - z_K^2) = L (1 - 2 z_K).
std::vector<double> mixedPks(const AcidComponent& acid, double logGammaOne) {
    std::vector<double> pks = acid.pks;
    if (logGammaOne == 0.0) {
        return pks;
    }
    const std::size_t n = pks.size();
    for (std::size_t i = 0; i < n; ++i) {
        // pks[i] is pKa_(i+1): it takes the fully protonated form's (i+1)-th proton off,
        // the species with n - i protons.
        const int charge = acid.speciesCharge(n - i);
        pks[i] += logGammaOne * (1 - 2 * charge);
    }
    return pks;
}

ChargeBalance::ChargeBalance(const Solution& solution, double logGammaOne)
    : strongBase_(solution.strongBase), strongAcid_(solution.strongAcid), pKw_(solution.pKw) {
    components_.resize(solution.acids.size());
    std::size_t species = 0;
    std::size_t size = 0;
    for (std::size_t i = 0; i < solution.acids.size(); ++i) {
        const AcidComponent& acid = solution.acids[i];
        Component& component = components_[i];
        component.protons = acid.pks.size();
        component.offset = size;
        component.charge = acid.charge;
        component.lowestCharge = acid.speciesCharge(0);
        component.spectators = acid.spectators;
        component.concentration = acid.concentration;
        size += 5 * component.protons + 1;
        species = std::max(species, component.protons + 1);
    }
    // One acid's fractions at a time follow the constants.
    scratchOffset_ = size;
    constants_.resize(size + species);
    for (std::size_t i = 0; i < solution.acids.size(); ++i) {
        const std::vector<double>& given = solution.acids[i].pks;
        std::copy(given.begin(), given.end(),
                  constants_.begin() + static_cast<std::ptrdiff_t>(components_[i].offset));
    }
    setLogGammaOne(logGammaOne);
}

std::span<const double> ChargeBalance::givenPks(const Component& c) const {
    return {constants_.data() + c.offset, c.protons};
}

std::span<const double> ChargeBalance::pks(const Component& c) const {
    return {constants_.data() + c.offset + c.protons, c.protons};
}

std::span<const double> ChargeBalance::exponents(const Component& c) const {
    return {constants_.data() + c.offset + 2 * c.protons, c.protons + 1};
}

std::span<const double> ChargeBalance::steps(const Component& c) const {
    return {constants_.data() + c.offset + 3 * c.protons + 1, c.protons};
}

std::span<const double> ChargeBalance::stepsBelow(const Component& c) const {
    return {constants_.data() + c.offset + 4 * c.protons + 1, c.protons};
}

void ChargeBalance::setLogGammaOne(double logGammaOne) {
    logGammaOne_ = logGammaOne;
    gammaOneInverse_ = logGammaOne == 0.0 ? 1.0 : tenTo(-logGammaOne); // ideal: no power
    mixedKw_ = tenTo(-pKw_ - 2 * logGammaOne);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        prepareConstants(i);
    }
    chooseReferences();
}

void ChargeBalance::prepareConstants(std::size_t index) {
    Component& component = components_[index];
    const std::size_t n = component.protons;
    double* const mixed = constants_.data() + component.offset + n;
    double* const sums = mixed + n;
    double* const up = sums + n + 1;
    double* const down = up + n;
    const std::span<const double> given = givenPks(component);
    component.table.reset();
    component.moderate = true;
    // As mixedPks computes them, without a new vector for every pass of Davies' equation.
    for (std::size_t i = 0; i < n; ++i) {
        mixed[i] = given[i];
        if (logGammaOne_ != 0.0) {
            const int charge = component.charge - static_cast<int>(i);
            mixed[i] += logGammaOne_ * (1 - 2 * charge);
        }
        component.moderate = component.moderate && std::fabs(mixed[i]) <= moderateExponent;
    }
    // The cumulative constants' exponents, summed as SpeciesFractions sums them, so a
    // constant beyond the double range fails here as it would there.
    double sum = 0.0;
    sums[0] = 0.0;
    for (std::size_t k = 1; k <= n; ++k) {
        sum = sum + mixed[n - k];
        sums[k] = sum;
        if (sum > 300) {
            try {
                cumulativeConstant(sum, k);
            } catch (const Failure& failure) {
                throw Failure(failure.kind(),
                              "acid " + std::to_string(index + 1) + ": " + failure.message());
            }
        }
        up[k - 1] = tenTo(mixed[n - k]);
        down[k - 1] = 1.0 / up[k - 1];
    }
}

void ChargeBalance::chooseReferences() {
    // Start from every acid fully deprotonated, then give each acid, in turn, the whole
    // number of protons that best cancels the excess left so far.
    double excess = strongBase_ - strongAcid_;
    for (const Component& component : components_) {
        excess += component.concentration * (component.lowestCharge + component.spectators);
    }
    for (Component& component : components_) {
        const double protons = std::round(-excess / component.concentration);
        const double most = static_cast<double>(component.protons);
        // Written so that a NaN excess (concentrations near the double's limit) takes 0.
        component.reference = static_cast<int>(protons > most ? most : protons > 0 ? protons : 0);
        excess += component.concentration * component.reference;
    }
    excessStale_ = true; // summed when next evaluated
}

void ChargeBalance::chooseReferencesAt(double pH) {
    bool changed = false;
    for (Component& component : components_) {
        bool walkable = false;
        const int top = mostAbundant(component, pH, walkable);
        changed = changed || top != component.reference;
        component.reference = top;
    }
    if (changed) {
        excessStale_ = true; // summed when next evaluated
    }
}

void ChargeBalance::sumReferenceExcess() {
    // Summed exactly and rounded once: where the strong ions and the reference species
    // nearly cancel, what is left is the balance's leading term, and its rounding would be
    // the error of the pH.
    ExactSum exact;
    exact.add(strongBase_);
    exact.add(-strongAcid_);
    for (const Component& component : components_) {
        // Apart from the species' charge: with the reference at the formula form the two
        // products are equal and opposite, and cancel exactly.
        exact.addProduct(component.concentration, component.lowestCharge + component.reference);
        exact.addProduct(component.concentration, component.spectators);
    }
    referenceExcess_ = exact.value();
    excessStale_ = false;
}

void ChargeBalance::setConcentrations(const Solution& solution) {
    strongBase_ = solution.strongBase;
    strongAcid_ = solution.strongAcid;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        components_[i].concentration = solution.acids[i].concentration;
    }
    // The references stay: any split is the same balance, and the root finder moves them to
    // where it evaluates (along a curve, next to where they are).
    excessStale_ = true; // summed when next evaluated
}

double ChargeBalance::hydrogen(double pH) const {
    return tenTo(-pH - logGammaOne_);
}

double ChargeBalance::hydroxide(double pH) const {
    return tenTo(pH - pKw_ - logGammaOne_);
}

double ChargeBalance::stepTerms(const Component& component, double pH, double h,
                                std::span<double> out, int* mostAbundant) const {
    const std::size_t n = component.protons;
    const std::span<const double> sums = exponents(component);
    // Species k is 10^(S_k - k pH) against the others: the most abundant one is 1, and the
    // others follow from it by the stepwise constants, [H+] up and 1 / [H+] down.
    std::size_t top = 0;
    double largest = 0.0;
    double smallest = 0.0;
    for (std::size_t k = 1; k <= n; ++k) {
        const double exponent = sums[k] - static_cast<double>(k) * pH;
        if (exponent > largest) {
            largest = exponent;
            top = k;
        }
        smallest = std::min(smallest, exponent);
    }
    if (mostAbundant != nullptr) {
        *mostAbundant = static_cast<int>(top);
    }
    if (component.moderate && std::fabs(pH) <= moderateExponent &&
        largest - smallest <= moderateSpread) {
        const std::span<const double> up = steps(component);
        const std::span<const double> down = stepsBelow(component);
        double total = 1.0;
        out[top] = 1.0;
        for (std::size_t k = top + 1; k <= n; ++k) {
            out[k] = out[k - 1] * (up[k - 1] * h);
            total += out[k];
        }
        const double hInverse = 1.0 / h;
        for (std::size_t k = top; k > 0; --k) {
            out[k - 1] = out[k] * (down[k - 1] * hInverse);
            total += out[k - 1];
        }
        return total;
    }
    // Far outside any pKa or spread over more than a double spans: each species by its own
    // power, scaled by the most abundant.
    double total = 0.0;
    for (std::size_t k = 0; k <= n; ++k) {
        out[k] = std::pow(10.0, (sums[k] - static_cast<double>(k) * pH) - largest);
        total += out[k];
    }
    return total;
}

void ChargeBalance::addSlopes(Moments& m, const WeightedSums& sums, double inverse) {
    // With p_K = term_K / total and the mean proton count <K>, d p_K / d pH =
    // -ln 10 (K - <K>) p_K; the moments' first and second derivatives follow from the sums.
    const double mean = sums.mean * inverse;
    const double spread = 2 * mean * mean - sums.meanSquare * inverse;
    const double aboveB = sums.aboveTimesK * inverse;
    const double belowB = sums.belowTimesK * inverse;
    m.aboveByPh = -ln10 * (aboveB - mean * m.above);
    m.belowByPh = -ln10 * (belowB - mean * m.below);
    m.aboveByPhPh =
        ln10 * ln10 * (sums.aboveTimesK2 * inverse - 2 * mean * aboveB + spread * m.above);
    m.belowByPhPh =
        ln10 * ln10 * (sums.belowTimesK2 * inverse - 2 * mean * belowB + spread * m.below);
}

ChargeBalance::Moments ChargeBalance::moments(const Component& component,
                                              std::span<const double> terms, double total,
                                              bool withSlopes) const {
    // With d alpha_K / d pH = -ln10 alpha_K (K - m), m = sum_K K alpha_K, the slope of
    // A = sum_K c_K alpha_K is -ln10 (B - m A) with B = sum_K c_K K alpha_K, and its curvature
    // ln10^2 (C - 2 m B + (2 m^2 - m2) A) with C = sum_K c_K K^2 alpha_K, m2 = sum_K K^2 alpha_K:
    // one pass over the species.
    const std::size_t r = static_cast<std::size_t>(component.reference);
    const double inverse = 1.0 / total;
    Moments m;
    if (!withSlopes) {
        // The sides alone: a root finder's last look at the sign.
        for (std::size_t k = 0; k < r; ++k) {
            m.below += static_cast<double>(r - k) * terms[k];
        }
        for (std::size_t k = r + 1; k < terms.size(); ++k) {
            m.above += static_cast<double>(k - r) * terms[k];
        }
        m.above *= inverse;
        m.below *= inverse;
        return m;
    }
    double mean = 0.0;
    double meanSquare = 0.0;
    double below = 0.0;
    double belowTimesK = 0.0;
    double belowTimesK2 = 0.0;
    for (std::size_t k = 0; k < r; ++k) {
        const double kd = static_cast<double>(k);
        const double weight = static_cast<double>(r - k) * terms[k];
        below += weight;
        belowTimesK += weight * kd;
        belowTimesK2 += weight * kd * kd;
        mean += kd * terms[k];
        meanSquare += kd * kd * terms[k];
    }
    double above = 0.0;
    double aboveTimesK = 0.0;
    double aboveTimesK2 = 0.0;
    for (std::size_t k = r + 1; k < terms.size(); ++k) {
        const double kd = static_cast<double>(k);
        const double weight = static_cast<double>(k - r) * terms[k];
        above += weight;
        aboveTimesK += weight * kd;
        aboveTimesK2 += weight * kd * kd;
        mean += kd * terms[k];
        meanSquare += kd * kd * terms[k];
    }
    const double rd = static_cast<double>(r);
    mean += rd * terms[r];
    meanSquare += rd * rd * terms[r];
    m.above = above * inverse;
    m.below = below * inverse;
    addSlopes(m, {mean, meanSquare, aboveTimesK, aboveTimesK2, belowTimesK, belowTimesK2}, inverse);
    return m;
}

int ChargeBalance::mostAbundant(const Component& component, double pH, bool& walkable) const {
    // As stepTerms finds it, and whether stepTerms would walk out from it.
    const std::span<const double> sums = exponents(component);
    int top = 0;
    double largest = 0.0;
    double smallest = 0.0;
    for (std::size_t k = 1; k < sums.size(); ++k) {
        const double exponent = sums[k] - static_cast<double>(k) * pH;
        if (exponent > largest) {
            largest = exponent;
            top = static_cast<int>(k);
        }
        smallest = std::min(smallest, exponent);
    }
    walkable = component.moderate && std::fabs(pH) <= moderateExponent &&
               largest - smallest <= moderateSpread;
    return top;
}

ChargeBalance::Moments ChargeBalance::walkedMoments(const Component& component, double h,
                                                    bool withSlopes) const {
    // The sums moments() takes, gathered while the terms are built out from the reference
    // species (the most abundant, 1): no term is stored and read back.
    const std::size_t n = component.protons;
    const std::size_t r = static_cast<std::size_t>(component.reference);
    const std::span<const double> up = steps(component);
    const std::span<const double> down = stepsBelow(component);
    const double rd = static_cast<double>(r);
    double total = 1.0;
    double mean = rd;
    double meanSquare = rd * rd;
    double above = 0.0;
    double aboveTimesK = 0.0;
    double aboveTimesK2 = 0.0;
    double term = 1.0;
    for (std::size_t k = r + 1; k <= n; ++k) {
        term *= up[k - 1] * h;
        total += term;
        const double kd = static_cast<double>(k);
        const double weight = (kd - rd) * term;
        above += weight;
        aboveTimesK += weight * kd;
        aboveTimesK2 += weight * kd * kd;
        mean += kd * term;
        meanSquare += kd * kd * term;
    }
    double below = 0.0;
    double belowTimesK = 0.0;
    double belowTimesK2 = 0.0;
    const double hInverse = 1.0 / h;
    term = 1.0;
    for (std::size_t k = r; k > 0; --k) {
        term *= down[k - 1] * hInverse;
        total += term;
        const double kd = static_cast<double>(k - 1);
        const double weight = (rd - kd) * term;
        below += weight;
        belowTimesK += weight * kd;
        belowTimesK2 += weight * kd * kd;
        mean += kd * term;
        meanSquare += kd * kd * term;
    }
    const double inverse = 1.0 / total;
    Moments m;
    m.above = above * inverse;
    m.below = below * inverse;
    if (!withSlopes) {
        return m;
    }
    addSlopes(m, {mean, meanSquare, aboveTimesK, aboveTimesK2, belowTimesK, belowTimesK2}, inverse);
    return m;
}

BalanceSlopes ChargeBalance::evaluate(double pH, bool withSlopes, bool adoptReferences) {
    // One power of ten serves every acid, and [H+] and [OH-] follow from it: the mixed
    // constants put gamma1 into [H+] = h / gamma1 and [OH-] = Kw / (gamma1^2 [H+]).
    const double h = tenTo(-pH);
    const double hydrogenIons = h * gammaOneInverse_;
    const double hydroxideIons = mixedKw_ / hydrogenIons;
    BalanceSlopes result;
    result.positiveByPh = -ln10 * hydrogenIons;
    result.negativeByPh = ln10 * hydroxideIons;
    result.positiveByPhPh = ln10 * ln10 * hydrogenIons;
    result.negativeByPhPh = ln10 * ln10 * hydroxideIons;
    // The species are scaled by the most abundant one, which is also the reference the
    // split is best conditioned with: adopting it costs no pass of its own.
    bool changed = false;
    for (Component& component : components_) {
        if (component.concentration == 0) {
            continue; // a titrant's acid before the first drop
        }
        bool walkable = false;
        const int top = mostAbundant(component, pH, walkable);
        if (adoptReferences && top != component.reference) {
            component.reference = top;
            changed = true;
        }
        Moments m;
        if (walkable && top == component.reference) {
            m = walkedMoments(component, h, withSlopes);
        } else {
            const std::span<double> terms(constants_.data() + scratchOffset_,
                                          component.protons + 1);
            m = moments(component, terms, stepTerms(component, pH, h, terms), withSlopes);
        }
        result.sides.positive += component.concentration * m.above;
        result.sides.negative += component.concentration * m.below;
        result.positiveByPh += component.concentration * m.aboveByPh;
        result.negativeByPh += component.concentration * m.belowByPh;
        result.positiveByPhPh += component.concentration * m.aboveByPhPh;
        result.negativeByPhPh += component.concentration * m.belowByPhPh;
    }
    if (changed || excessStale_) {
        sumReferenceExcess();
    }
    result.sides.positive += hydrogenIons + std::max(referenceExcess_, 0.0);
    result.sides.negative += hydroxideIons + std::max(-referenceExcess_, 0.0);
    return result;
}

BalanceSides ChargeBalance::sides(double pH) {
    return evaluate(pH, false, false).sides;
}

BalanceSlopes ChargeBalance::slopes(double pH) {
    return evaluate(pH, true, false);
}

BalanceSlopes ChargeBalance::slopesAtReferences(double pH) {
    return evaluate(pH, true, true);
}

double ChargeBalance::strongIons() const {
    // A salt's counter-ions count as the monovalent ions they are.
    double sum = strongBase_ + strongAcid_;
    for (const Component& component : components_) {
        sum += component.concentration * std::fabs(component.spectators);
    }
    return sum;
}

double ChargeBalance::ionicStrength(double pH, std::span<const ComponentSpeciation> species) const {
    return ionicStrength(hydrogen(pH), hydroxide(pH), species);
}

double ChargeBalance::ionicStrength(double hydrogenIons, double hydroxideIons,
                                    std::span<const ComponentSpeciation> species) const {
    double sum = hydrogenIons + hydroxideIons + strongIons();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const std::vector<double>& concentrations = species[i].concentrations;
        for (std::size_t k = 0; k < concentrations.size(); ++k) {
            const int charge = components_[i].lowestCharge + static_cast<int>(k);
            sum += charge * charge * concentrations[k];
        }
    }
    return sum / 2;
}

double ChargeBalance::ionicStrength(double pH) {
    double sum = hydrogen(pH) + hydroxide(pH) + strongIons();
    const double h = tenTo(-pH);
    for (const Component& component : components_) {
        const std::span<double> terms(constants_.data() + scratchOffset_, component.protons + 1);
        const double inverse = 1.0 / stepTerms(component, pH, h, terms);
        for (std::size_t k = 0; k < terms.size(); ++k) {
            const int charge = component.lowestCharge + static_cast<int>(k);
            sum += charge * charge * (component.concentration * (terms[k] * inverse));
        }
    }
    return sum / 2;
}

std::span<const double> ChargeBalance::fractions(std::size_t index, double pH) {
    Component& component = components_[index];
    if (!component.table) {
        component.table.emplace(pks(component));
    }
    const std::span<double> out(constants_.data() + scratchOffset_,
                                component.table->speciesCount());
    component.table->evaluateScaled(pH, std::pow(10.0, -pH), out);
    return out;
}

std::span<const double> ChargeBalance::balanceFractions(std::size_t index, double pH) {
    return balanceFractions(index, pH, tenTo(-pH));
}

std::span<const double> ChargeBalance::balanceFractions(std::size_t index, double pH,
                                                        double tenToMinusPh) {
    const Component& component = components_[index];
    const std::span<double> out(constants_.data() + scratchOffset_, component.protons + 1);
    const double inverse = 1.0 / stepTerms(component, pH, tenToMinusPh, out);
    for (double& term : out) {
        term *= inverse;
    }
    return out;
}

std::vector<ComponentSpeciation> ChargeBalance::speciation(double pH) {
    std::vector<ComponentSpeciation> result;
    result.reserve(components_.size());
    const double h = tenTo(-pH);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const std::span<const double> alpha = balanceFractions(i, pH, h);
        ComponentSpeciation& species = result.emplace_back();
        species.fractions.assign(alpha.begin(), alpha.end());
        species.concentrations.reserve(alpha.size());
        for (double fraction : alpha) {
            species.concentrations.push_back(components_[i].concentration * fraction);
        }
    }
    return result;
}

} // namespace corvane
