#pragma once

#include "json/primitive.h"

namespace json {

class Boolean final : public Primitive {
public:
    explicit Boolean(bool value) : value_(value) {}

    void Write(std::ostream& os) const override;
    void WriteIndented(std::ostream& os, const std::string& indent) const override;

    bool Get() const { return value_; }

private:
    bool value_;
};

} // namespace json
