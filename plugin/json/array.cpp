#include "json/array.h"

#include "json/output.h"

#include <algorithm>

namespace json {

namespace {

// An empty handle inside a container is written as null, so the text stays valid JSON.
void WriteElement(std::ostream& os, const Value& element)
{
    if (element.IsEmpty()) {
        detail::Output(os).Literal("null");
        return;
    }
    element.Get()->Write(os);
}

} // namespace

void Array::Write(std::ostream& os) const
{
    if (elements_.empty()) {
        detail::Output(os).Literal("[]");
        return;
    }
    detail::Output(os).Put('[');
    bool first = true;
    for (const Value& element : elements_) {
        if (!first)
            detail::Output(os).Put(',');
        first = false;
        WriteElement(os, element);
    }
    detail::Output(os).Put(']');
}

void Array::WriteIndented(std::ostream& os, const std::string& indent) const
{
    if (elements_.empty()) {
        detail::Output(os).Literal("[]");
        return;
    }
    const std::string inner = indent + '\t';
    const std::string_view lineBreak = LineBreak();
    detail::Output(os).Put('[');
    bool first = true;
    for (const Value& element : elements_) {
        {
            detail::Output out(os);
            if (!first)
                out.Put(',');
            out.Write(lineBreak.data(), lineBreak.size());
            out.Write(inner.data(), inner.size());
        }
        first = false;
        if (element.IsEmpty())
            detail::Output(os).Literal("null");
        else
            element.Get()->WriteIndented(os, inner);
    }
    detail::Output out(os);
    out.Write(lineBreak.data(), lineBreak.size());
    out.Write(indent.data(), indent.size());
    out.Put(']');
}

void Array::Add(Value value)
{
    elements_.push_back(std::move(value));
}

void Array::Append(const Array& other)
{
    // Room for both first: when other is this array, its elements then stay where they are
    // while they are copied, and the count is taken before the loop.
    const std::size_t count = other.elements_.size();
    const std::size_t needed = elements_.size() + count;
    if (needed > elements_.capacity())
        elements_.reserve(std::max(needed, elements_.capacity() * 2));
    for (std::size_t i = 0; i < count; ++i)
        elements_.push_back(other.elements_[i]);
}

} // namespace json
