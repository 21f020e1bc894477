#pragma once

#include "json/primitive.h"

namespace json {

// Finite values are written as FormatNumber text; NaN and the infinities as the strings
// "NaN", "Infinity" and "-Infinity".
class Number final : public Primitive {
public:
    explicit Number(double value) : value_(value) {}

    void Write(std::ostream& os) const override;
    void WriteIndented(std::ostream& os, const std::string& indent) const override;

    double Get() const { return value_; }

private:
    double value_;
};

} // namespace json
