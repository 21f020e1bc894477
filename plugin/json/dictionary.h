#pragma once

#include "json/value.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

// Orders keys as sequences of unsigned 16-bit code units, whatever the width of wchar_t.
struct KeyLess {
    using is_transparent = void;
    bool operator()(std::wstring_view left, std::wstring_view right) const;
};

// Members are written in the order their keys were set. A key set twice is written twice,
// at both positions, each time with the last value set.
class Dictionary final : public Primitive {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void Write(std::ostream& os) const override;
    void WriteIndented(std::ostream& os, const std::string& indent) const override;

    void Set(const wchar_t* key, Value value);
    void Set(std::wstring key, Value value);

    // The value stored under key, or null.
    const Value* Find(std::wstring_view key) const;
    Value* Find(std::wstring_view key);

    // Visits the members in written order: visit(key, value), a key set twice at each of its
    // positions.
    template <class Visit>
    void ForEachMember(Visit&& visit) const
    {
        for (const Members::value_type* member : order_)
            visit(member->first, member->second);
    }

    // Distinct keys; the written member count is KeyCount().
    std::size_t Size() const { return members_.size(); }
    std::size_t KeyCount() const { return order_.size(); }

private:
    using Members = std::map<std::wstring, Value, KeyLess>;

    Members members_;
    // The keys in the order they were set, as pointers to their map entries (map nodes stay
    // put, so writing needs no look-up).
    std::vector<const Members::value_type*> order_;
};

} // namespace json
