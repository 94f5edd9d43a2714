// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row of results: a pH exactly as the grid produced it and the fractions of every
// species there, f0 (no proton bound) first.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace corvane {

class Dato_pH {
public:
    explicit Dato_pH(double ph) : ph_(ph) {}

    void setData(double dato) { data_.push_back(dato); }
    void reserve(std::size_t fractions) { data_.reserve(fractions); }

    double ph() const { return ph_; }
    const std::vector<double>& data() const { return data_; }
    std::size_t i() const { return data_.size(); }

    // "<pH text>\t" then "<fraction text>\t\t" per fraction; no line end.
    std::string text() const;
    void appendText(std::string& out) const;

private:
    double ph_;
    std::vector<double> data_;
};

// The text of a row without holding one: what Dato_pH::appendText writes for this pH and
// these fractions.
void appendRowText(std::string& out, double ph, std::span<const double> fractions);

} // namespace corvane
