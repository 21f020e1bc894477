#pragma once

#include "json/value.h"

#include <cstddef>
#include <vector>

namespace json {

// Elements in insertion order; each element is a shared handle.
class Array final : public Primitive {
public:
    Array() = default;

    void Write(std::ostream& os) const override;
    void WriteIndented(std::ostream& os, const std::string& indent) const override;

    void Add(Value value);

    // Appends the other array's elements in order; an array appended to itself ends up
    // holding its elements twice.
    void Append(const Array& other);

    std::size_t Size() const { return elements_.size(); }
    bool Empty() const { return elements_.empty(); }
    const Value& operator[](std::size_t index) const { return elements_[index]; }
    const std::vector<Value>& Elements() const { return elements_; }
    std::vector<Value>::const_iterator begin() const { return elements_.begin(); }
    std::vector<Value>::const_iterator end() const { return elements_.end(); }

private:
    std::vector<Value> elements_;
};

} // namespace json
