#pragma once

#include "json/primitive.h"

#include <concepts>
#include <memory>
#include <string>

namespace json {

// A handle on one shared primitive. Copying a Value shares the primitive, never the tree.
class Value final : public Primitive {
public:
    Value() = default;
    Value(double number);
    Value(int number);
    Value(bool boolean);
    Value(const wchar_t* text);
    Value(std::wstring text);
    // Narrow text would otherwise turn into a Boolean through the pointer conversion.
    Value(const char* text) = delete;

    template <class T>
        requires std::derived_from<T, Primitive>
    Value(std::shared_ptr<T> primitive) : primitive_(std::move(primitive))
    {
    }

    Value(const Value&) = default;
    Value& operator=(const Value&) = default;
    Value(Value&& other) noexcept = default;
    Value& operator=(Value&& other) noexcept;

    // The held value's text; an empty handle writes nothing.
    void Write(std::ostream& os) const override;
    void WriteIndented(std::ostream& os, const std::string& indent) const override;

    bool IsEmpty() const { return !primitive_; }
    explicit operator bool() const { return static_cast<bool>(primitive_); }

    const std::shared_ptr<Primitive>& Get() const { return primitive_; }

    // The held primitive as T, or null when it is something else or the handle is empty.
    template <class T>
    T* As() const
    {
        return dynamic_cast<T*>(primitive_.get());
    }

private:
    std::shared_ptr<Primitive> primitive_;
};

} // namespace json
