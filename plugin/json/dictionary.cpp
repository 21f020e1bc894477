#include "json/dictionary.h"

#include "json/output.h"
#include "json/write_quoted.h"

#include <algorithm>
#include <cstdint>

namespace json {

bool KeyLess::operator()(std::wstring_view left, std::wstring_view right) const
{
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](wchar_t a, wchar_t b) {
                                            return static_cast<std::uint16_t>(a) < static_cast<std::uint16_t>(b);
                                        });
}

void Dictionary::Write(std::ostream& os) const
{
    if (members_.empty()) {
        detail::Output(os).Literal("{}");
        return;
    }
    detail::Output(os).Put('{');
    bool first = true;
    for (const Members::value_type* member : order_) {
        if (!first)
            detail::Output(os).Put(',');
        first = false;
        WriteQuoted(os, member->first);
        detail::Output(os).Put(':');
        // An empty handle is written as null, so the text stays valid JSON.
        if (member->second.IsEmpty())
            detail::Output(os).Literal("null");
        else
            member->second.Get()->Write(os);
    }
    detail::Output(os).Put('}');
}

void Dictionary::WriteIndented(std::ostream& os, const std::string& indent) const
{
    if (members_.empty()) {
        detail::Output(os).Literal("{}");
        return;
    }
    const std::string inner = indent + '\t';
    const std::string_view lineBreak = LineBreak();
    detail::Output(os).Put('{');
    bool first = true;
    for (const Members::value_type* member : order_) {
        {
            detail::Output out(os);
            if (!first)
                out.Put(',');
            out.Write(lineBreak.data(), lineBreak.size());
            out.Write(inner.data(), inner.size());
        }
        first = false;
        WriteQuoted(os, member->first);
        detail::Output(os).Literal(": ");
        if (member->second.IsEmpty())
            detail::Output(os).Literal("null");
        else
            member->second.Get()->WriteIndented(os, inner);
    }
    detail::Output out(os);
    out.Write(lineBreak.data(), lineBreak.size());
    out.Write(indent.data(), indent.size());
    out.Put('}');
}

void Dictionary::Set(const wchar_t* key, Value value)
{
    Set(std::wstring(key ? key : L""), std::move(value));
}

void Dictionary::Set(std::wstring key, Value value)
{
    // The key is recorded again even when present, so it is written at every position it
    // was set at. Room in the order is made before the map changes: a failed allocation then
    // leaves the dictionary as it was.
    if (order_.size() == order_.capacity())
        order_.reserve(std::max<std::size_t>(8, order_.capacity() * 2));
    auto entry = members_.try_emplace(std::move(key)).first;
    order_.push_back(&*entry);
    entry->second = std::move(value);
}

const Value* Dictionary::Find(std::wstring_view key) const
{
    const auto entry = members_.find(key);
    return entry == members_.end() ? nullptr : &entry->second;
}

Value* Dictionary::Find(std::wstring_view key)
{
    const auto entry = members_.find(key);
    return entry == members_.end() ? nullptr : &entry->second;
}

} // namespace json
