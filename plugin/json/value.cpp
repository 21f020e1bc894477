#include "json/value.h"

#include "json/boolean.h"
#include "json/number.h"
#include "json/string_value.h"

namespace json {

Value::Value(double number) : primitive_(std::make_shared<Number>(number)) {}

Value::Value(int number) : primitive_(std::make_shared<Number>(static_cast<double>(number))) {}

Value::Value(bool boolean) : primitive_(std::make_shared<Boolean>(boolean)) {}

Value::Value(const wchar_t* text) : primitive_(std::make_shared<String>(text)) {}

Value::Value(std::wstring text) : primitive_(std::make_shared<String>(std::move(text))) {}

Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other)
        primitive_ = std::move(other.primitive_);
    return *this;
}

void Value::Write(std::ostream& os) const
{
    if (primitive_)
        primitive_->Write(os);
}

void Value::WriteIndented(std::ostream& os, const std::string& indent) const
{
    if (primitive_)
        primitive_->WriteIndented(os, indent);
}

} // namespace json
