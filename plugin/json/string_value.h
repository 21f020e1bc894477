#pragma once

#include "json/primitive.h"

#include <string>

namespace json {

// Text held as UTF-16 code units.
class String final : public Primitive {
public:
    // A null pointer is taken as the empty text.
    explicit String(const wchar_t* text) : text_(text ? text : L"") {}
    explicit String(std::wstring text) : text_(std::move(text)) {}

    void Write(std::ostream& os) const override;
    void WriteIndented(std::ostream& os, const std::string& indent) const override;

    const std::wstring& Get() const { return text_; }

private:
    std::wstring text_;
};

} // namespace json
