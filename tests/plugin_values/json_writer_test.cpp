#include "json/json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>

namespace {

std::string Compact(const json::Primitive& value)
{
    std::ostringstream stream;
    value.Write(stream);
    return stream.str();
}

std::string Indented(const json::Primitive& value, const std::string& indent = "")
{
    std::ostringstream stream;
    value.WriteIndented(stream, indent);
    return stream.str();
}

std::string Quoted(std::wstring_view text)
{
    std::ostringstream stream;
    json::WriteQuoted(stream, text);
    return stream.str();
}

TEST(WriteQuoted, EscapesPerCodeUnit)
{
    const struct {
        std::wstring text;
        std::string written;
    } cases[] = {
        {L"", "\"\""},
        {L"plain text/with slash", "\"plain text/with slash\""},
        {L"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {L"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {std::wstring(L"a\0b", 3), "\"a\\u0000b\""},
        {L"\x01\x0b\x1f", "\"\\u0001\\u000b\\u001f\""},
        {L"\x7f", "\"\x7f\""},
        {L"caf\xe9", "\"caf\\u00e9\""},
        {L"\x20ac 5", "\"\\u20ac 5\""},
        {L"\xffff\x80", "\"\\uffff\\u0080\""},
        // A pair is written as its two halves; a lone half on its own.
        {L"\xd83d\xde00", "\"\\ud83d\\ude00\""},
        {L"x\xdc00y\xd800", "\"x\\udc00y\\ud800\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quoted(c.text), c.written) << c.written;
}

TEST(WriteQuoted, EveryCodeUnitGoesOutAsSevenBitAscii)
{
    std::wstring all;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit)
        all.push_back(static_cast<wchar_t>(unit));
    const std::string written = Quoted(all);

    std::string expected = "\"";
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const char* named = nullptr;
        switch (unit) {
        case 0x08: named = "\\b"; break;
        case 0x09: named = "\\t"; break;
        case 0x0A: named = "\\n"; break;
        case 0x0C: named = "\\f"; break;
        case 0x0D: named = "\\r"; break;
        case 0x22: named = "\\\""; break;
        case 0x5C: named = "\\\\"; break;
        }
        char escaped[8];
        if (named) {
            expected += named;
        } else if (unit >= 0x20 && unit <= 0x7F) {
            expected += static_cast<char>(unit);
        } else {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
            expected += escaped;
        }
    }
    expected += '"';
    EXPECT_EQ(written, expected);
    for (char c : written)
        ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0);
}

TEST(WriteQuoted, LongTextsKeepEveryEscapeWhole)
{
    // Escapes of every length straddle the writer's internal block boundaries.
    for (std::size_t prefix = 240; prefix < 270; ++prefix) {
        std::wstring text(prefix, L'a');
        text += L"\xe9\n\"";
        text += std::wstring(600, L'\x1f');
        std::string expected = "\"" + std::string(prefix, 'a') + "\\u00e9\\n\\\"";
        for (int i = 0; i < 600; ++i)
            expected += "\\u001f";
        expected += '"';
        ASSERT_EQ(Quoted(text), expected) << prefix;
    }
}

TEST(JsonValue, ScalarsWriteTheirText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        json::Value value;
        std::string written;
    } cases[] = {
        {json::Value(3), "3"},
        {json::Value(0.5), "0.5"},
        {json::Value(2.0), "2"},
        {json::Value(-0.004), "0"},
        {json::Value(-0.0), "0"},
        {json::Value(7.999), "8"},
        {json::Value(-1234.567), "-1234.57"},
        {json::Value(1e22), "10000000000000000000000"},
        {json::Value(nan), "\"NaN\""},
        {json::Value(inf), "\"Infinity\""},
        {json::Value(-inf), "\"-Infinity\""},
        {json::Value(true), "true"},
        {json::Value(false), "false"},
        {json::Value(L"t\xe9xt"), "\"t\\u00e9xt\""},
        {json::Value(std::wstring(L"moved")), "\"moved\""},
        {json::Value(static_cast<const wchar_t*>(nullptr)), "\"\""},
        {json::Value(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Compact(c.value), c.written) << c.written;
        EXPECT_EQ(Indented(c.value, "\t\t"), c.written) << c.written;
    }
    EXPECT_EQ(Compact(json::Value(nan)).size(), 5u);
}

static_assert(!std::is_constructible_v<json::Value, const char*>, "narrow text must not become a Boolean");

TEST(JsonValue, CopiesShareAndMovesTakeOver)
{
    auto dictionary = std::make_shared<json::Dictionary>();
    json::Value first(dictionary);
    json::Value copy = first;
    EXPECT_EQ(copy.Get(), first.Get());
    EXPECT_EQ(first.As<json::Dictionary>(), dictionary.get());
    EXPECT_EQ(first.As<json::Array>(), nullptr);

    json::Value target(5);
    target = std::move(copy);
    EXPECT_EQ(target.Get(), first.Get());
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(dictionary.use_count(), 3);

    json::Value& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.Get(), first.Get());
}

TEST(JsonArray, CompactFormSeparatesWithCommas)
{
    json::Array array;
    EXPECT_EQ(Compact(array), "[]");
    array.Add(1);
    array.Add(L"two");
    array.Add(std::make_shared<json::Array>());
    array.Add(std::make_shared<json::Dictionary>());
    array.Add(false);
    EXPECT_EQ(Compact(array), "[1,\"two\",[],{},false]");
}

TEST(JsonArray, AppendAddsTheOtherElementsInOrder)
{
    json::Array array;
    array.Add(1);
    array.Add(2);
    json::Array other;
    other.Add(3);
    array.Append(other);
    EXPECT_EQ(Compact(array), "[1,2,3]");

    // Appended to itself it holds its elements twice, sharing them.
    auto shared = std::make_shared<json::Dictionary>();
    array.Add(shared);
    array.Append(array);
    shared->Set(L"k", 0);
    EXPECT_EQ(Compact(array), "[1,2,3,{\"k\":0},1,2,3,{\"k\":0}]");
    EXPECT_EQ(array[3].Get(), array[7].Get());

    json::Array empty;
    empty.Append(empty);
    EXPECT_EQ(Compact(empty), "[]");
}

TEST(JsonArray, EmptyHandleInsideIsWrittenAsNull)
{
    json::Array array;
    array.Add(1);
    array.Add(json::Value());
    array.Add(2);
    EXPECT_EQ(Compact(array), "[1,null,2]");
    EXPECT_EQ(Indented(array), "[\n\t1,\n\tnull,\n\t2\n]");
}

TEST(JsonDictionary, KeysKeepTheOrderTheyWereSetIn)
{
    json::Dictionary dictionary;
    EXPECT_EQ(Compact(dictionary), "{}");
    dictionary.Set(L"zeta", 1);
    dictionary.Set(L"alpha", 2);
    dictionary.Set(std::wstring(L"m\xe9"), L"x");
    EXPECT_EQ(Compact(dictionary), "{\"zeta\":1,\"alpha\":2,\"m\\u00e9\":\"x\"}");
}

TEST(JsonDictionary, RepeatedKeyIsWrittenAtEveryPositionWithTheLastValue)
{
    json::Dictionary dictionary;
    dictionary.Set(L"a", 1);
    dictionary.Set(L"b", 2);
    dictionary.Set(L"a", 3);
    EXPECT_EQ(Compact(dictionary), "{\"a\":3,\"b\":2,\"a\":3}");
    EXPECT_EQ(dictionary.Size(), 2u);
    EXPECT_EQ(dictionary.KeyCount(), 3u);
    ASSERT_NE(dictionary.Find(L"a"), nullptr);
    EXPECT_EQ(dictionary.Find(L"a")->As<json::Number>()->Get(), 3.0);
}

TEST(JsonDictionary, FindComparesWholeKeysByCodeUnit)
{
    json::Dictionary dictionary;
    const wchar_t* keys[] = {L"a", L"ab", L"\xe9", L"\xd800", L"\xffff", L"", L"A"};
    int index = 0;
    for (const wchar_t* key : keys)
        dictionary.Set(key, index++);
    index = 0;
    for (const wchar_t* key : keys) {
        const json::Value* found = dictionary.Find(key);
        ASSERT_NE(found, nullptr) << index;
        EXPECT_EQ(found->As<json::Number>()->Get(), index++);
    }
    EXPECT_EQ(dictionary.Find(L"b"), nullptr);
    EXPECT_EQ(dictionary.Find(L"a "), nullptr);
    EXPECT_EQ(dictionary.Find(L"\xfffe"), nullptr);
}

TEST(JsonDictionary, EmptyHandleMemberIsWrittenAsNull)
{
    json::Dictionary dictionary;
    dictionary.Set(L"missing", json::Value());
    EXPECT_EQ(Compact(dictionary), "{\"missing\":null}");
    EXPECT_EQ(Indented(dictionary), "{\n\t\"missing\": null\n}");
}

TEST(JsonDictionary, ContainerExtendedAfterAddingShowsItsLaterMembers)
{
    auto page = std::make_shared<json::Dictionary>();
    auto elements = std::make_shared<json::Array>();
    auto element = std::make_shared<json::Dictionary>();
    page->Set(L"elements", elements);
    elements->Add(element);
    element->Set(L"type", L"graphic");
    elements->Add(element);
    element->Set(L"id", 7);
    EXPECT_EQ(Compact(*page), "{\"elements\":[{\"type\":\"graphic\",\"id\":7},{\"type\":\"graphic\",\"id\":7}]}");
}

TEST(JsonIndented, NestedContainersUseTabsAndLineFeeds)
{
    auto inner = std::make_shared<json::Dictionary>();
    inner->Set(L"a", true);
    auto list = std::make_shared<json::Array>();
    list->Add(1);
    list->Add(inner);
    json::Dictionary root;
    root.Set(L"name", L"x");
    root.Set(L"list", list);
    root.Set(L"empty", std::make_shared<json::Array>());
    root.Set(L"none", std::make_shared<json::Dictionary>());
    root.Set(L"nan", std::numeric_limits<double>::quiet_NaN());

    EXPECT_EQ(Compact(root), "{\"name\":\"x\",\"list\":[1,{\"a\":true}],\"empty\":[],\"none\":{},\"nan\":\"NaN\"}");
    EXPECT_EQ(Indented(root),
              "{\n"
              "\t\"name\": \"x\",\n"
              "\t\"list\": [\n"
              "\t\t1,\n"
              "\t\t{\n"
              "\t\t\t\"a\": true\n"
              "\t\t}\n"
              "\t],\n"
              "\t\"empty\": [],\n"
              "\t\"none\": {},\n"
              "\t\"nan\": \"NaN\"\n"
              "}");
    // A given indent precedes the value's own closing line; its first line is the caller's.
    EXPECT_EQ(Indented(*list, "  "), "[\n  \t1,\n  \t{\n  \t\t\"a\": true\n  \t}\n  ]");
    EXPECT_EQ(Indented(json::Value(list), "  "), Indented(*list, "  "));
    EXPECT_EQ(Indented(json::Array(), "\t"), "[]");
    EXPECT_EQ(Indented(json::Dictionary(), "\t"), "{}");
}

// Accepts a fixed number of bytes, then refuses.
class LimitedBuffer : public std::streambuf {
public:
    explicit LimitedBuffer(std::size_t capacity) : capacity_(capacity) {}
    const std::string& Text() const { return text_; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()) || text_.size() >= capacity_)
            return traits_type::eof();
        text_.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::size_t capacity_;
    std::string text_;
};

TEST(JsonStream, ShortWriteSetsBadbitAndLaterWritesStop)
{
    auto dictionary = std::make_shared<json::Dictionary>();
    dictionary->Set(L"key", L"a long enough text value");
    dictionary->Set(L"number", 12.5);
    json::Array array;
    array.Add(dictionary);
    array.Add(dictionary);
    const std::string full = Compact(array);

    LimitedBuffer buffer(20);
    std::ostream stream(&buffer);
    array.Write(stream);
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ(buffer.Text(), full.substr(0, 20));
}

TEST(JsonStream, StreamThatIsNotGoodGetsNothing)
{
    std::ostringstream stream;
    stream.setstate(std::ios_base::failbit);
    json::Value(L"text").Write(stream);
    json::Value(1.5).Write(stream);
    json::Array().WriteIndented(stream, "");
    EXPECT_EQ(stream.str(), "");
}

} // namespace
