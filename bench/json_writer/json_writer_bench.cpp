// The writer of the plug-in's json values against RapidJSON writing the same tree with the
// same escaping (7-bit output, \u escapes), and FormatNumber against the string-stream
// formatting it replaces. Prints each pair's ratio, measured in the same run.

#include "page_tree.h"

#include "json/json.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using RapidEncoding = rapidjson::UTF16<wchar_t>;
using RapidDocument = rapidjson::GenericDocument<RapidEncoding>;
using RapidValue = rapidjson::GenericValue<RapidEncoding>;
template <class Stream>
using RapidWriter = rapidjson::Writer<Stream, RapidEncoding, rapidjson::ASCII<>>;

// One page is what the export holds and writes at a time; twenty pages do not fit the caches.
constexpr int kPageCounts[] = {1, 20};
constexpr int kElementsPerPage = 40;

// An in-memory sink with a fixed put area, reused between iterations.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(std::size_t capacity) : storage_(capacity) { Reset(); }
    void Reset() { setp(storage_.data(), storage_.data() + storage_.size()); }
    std::size_t Size() const { return static_cast<std::size_t>(pptr() - pbase()); }
    std::string Text() const { return std::string(pbase(), Size()); }

private:
    std::vector<char> storage_;
};

RapidValue ToRapid(const json::Primitive& value, RapidDocument::AllocatorType& allocator)
{
    if (const auto* handle = dynamic_cast<const json::Value*>(&value))
        return handle->IsEmpty() ? RapidValue() : ToRapid(*handle->Get(), allocator);
    if (const auto* number = dynamic_cast<const json::Number*>(&value))
        return RapidValue(number->Get());
    if (const auto* boolean = dynamic_cast<const json::Boolean*>(&value))
        return RapidValue(boolean->Get());
    if (const auto* text = dynamic_cast<const json::String*>(&value))
        return RapidValue(text->Get().data(), static_cast<rapidjson::SizeType>(text->Get().size()), allocator);
    if (const auto* array = dynamic_cast<const json::Array*>(&value)) {
        RapidValue result(rapidjson::kArrayType);
        for (const json::Value& element : *array)
            result.PushBack(ToRapid(element, allocator), allocator);
        return result;
    }
    const auto& dictionary = dynamic_cast<const json::Dictionary&>(value);
    RapidValue result(rapidjson::kObjectType);
    dictionary.ForEachMember([&](const std::wstring& key, const json::Value& member) {
        RapidValue name(key.data(), static_cast<rapidjson::SizeType>(key.size()), allocator);
        result.AddMember(name, ToRapid(member, allocator), allocator);
    });
    return result;
}

struct Fixture {
    explicit Fixture(int pages) : pages(pages), tree(MakePageTree(pages, kElementsPerPage))
    {
        document.CopyFrom(ToRapid(*tree, document.GetAllocator()), document.GetAllocator());
    }

    int pages;
    std::shared_ptr<json::Array> tree;
    RapidDocument document;
};

Fixture& Shared(int pages)
{
    static std::map<int, Fixture> fixtures;
    return fixtures.try_emplace(pages, pages).first->second;
}

void BM_Quillmap_WriteTree(benchmark::State& state)
{
    Fixture& fixture = Shared(static_cast<int>(state.range(0)));
    MemoryBuffer buffer(8 << 20);
    std::ostream stream(&buffer);
    for (auto _ : state) {
        buffer.Reset();
        fixture.tree->Write(stream);
        benchmark::DoNotOptimize(buffer.Size());
    }
    if (!stream.good())
        state.SkipWithError("stream failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.Size()));
}

void BM_RapidJson_WriteTree_StringBuffer(benchmark::State& state)
{
    Fixture& fixture = Shared(static_cast<int>(state.range(0)));
    rapidjson::StringBuffer buffer;
    buffer.Reserve(8 << 20);
    for (auto _ : state) {
        buffer.Clear();
        RapidWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetMaxDecimalPlaces(2);
        fixture.document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetSize());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.GetSize()));
}

void BM_RapidJson_WriteTree_OStream(benchmark::State& state)
{
    Fixture& fixture = Shared(static_cast<int>(state.range(0)));
    MemoryBuffer buffer(8 << 20);
    std::ostream stream(&buffer);
    for (auto _ : state) {
        buffer.Reset();
        rapidjson::OStreamWrapper wrapper(stream);
        RapidWriter<rapidjson::OStreamWrapper> writer(wrapper);
        writer.SetMaxDecimalPlaces(2);
        fixture.document.Accept(writer);
        benchmark::DoNotOptimize(buffer.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.Size()));
}

std::vector<double> PageNumbers()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-100.0, 900.0);
    std::vector<double> numbers;
    for (int i = 0; i < 4096; ++i) {
        const double v = coordinate(random);
        // Mostly three-decimal coordinates, some whole numbers and halves, as pages hold.
        numbers.push_back(i % 4 == 0 ? std::round(v) : i % 4 == 1 ? std::round(v * 2) / 2 : std::round(v * 1000) / 1000);
    }
    return numbers;
}

void BM_FormatNumberTo(benchmark::State& state)
{
    const std::vector<double> numbers = PageNumbers();
    char text[json::kNumberTextCapacity];
    for (auto _ : state) {
        for (double number : numbers) {
            benchmark::DoNotOptimize(json::FormatNumberTo(number, text));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * numbers.size()));
}

// What FormatNumber replaces: one classic-locale string stream per number, then trimming.
std::string StreamFormat(double value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(2) << value;
    std::string text = stream.str();
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}

void BM_StringStreamFormat(benchmark::State& state)
{
    const std::vector<double> numbers = PageNumbers();
    for (auto _ : state) {
        for (double number : numbers)
            benchmark::DoNotOptimize(StreamFormat(number));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * numbers.size()));
}

BENCHMARK(BM_Quillmap_WriteTree)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJson_WriteTree_StringBuffer)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJson_WriteTree_OStream)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormatNumberTo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StringStreamFormat)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's times for the ratios printed after the run: the median when the
// run has repetitions, else the single measurement.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0)
                times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                medians_.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* label, const std::string& numerator, const std::string& denominator) const
    {
        const auto top = times_.find(numerator);
        const auto bottom = times_.find(denominator);
        if (top == times_.end() || bottom == times_.end() || bottom->second.real == 0.0 ||
            bottom->second.cpu == 0.0)
            return;
        std::printf("%-56s real %9.2f / %9.2f = %5.2f   cpu %9.2f / %9.2f = %5.2f\n", label, top->second.real,
                    bottom->second.real, top->second.real / bottom->second.real, top->second.cpu,
                    bottom->second.cpu, top->second.cpu / bottom->second.cpu);
    }

private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> times_;
    std::set<std::string> medians_;
};

// Both trees as values: the same structure, member order, strings and literals; numbers
// within the two-decimal rounding.
bool SameValue(const RapidValue& left, const RapidValue& right)
{
    if (left.IsNumber() && right.IsNumber())
        return std::fabs(left.GetDouble() - right.GetDouble()) <= 0.0051;
    if (left.GetType() != right.GetType())
        return false;
    if (left.IsString())
        return std::wstring(left.GetString(), left.GetStringLength()) ==
               std::wstring(right.GetString(), right.GetStringLength());
    if (left.IsArray()) {
        if (left.Size() != right.Size())
            return false;
        for (rapidjson::SizeType i = 0; i < left.Size(); ++i) {
            if (!SameValue(left[i], right[i]))
                return false;
        }
        return true;
    }
    if (left.IsObject()) {
        if (left.MemberCount() != right.MemberCount())
            return false;
        for (auto l = left.MemberBegin(), r = right.MemberBegin(); l != left.MemberEnd(); ++l, ++r) {
            if (!SameValue(l->name, r->name) || !SameValue(l->value, r->value))
                return false;
        }
        return true;
    }
    return left == right;
}

// Checks that both writers write the same tree: the plug-in's text, parsed back by
// RapidJSON, equals RapidJSON's own document.
bool SameDocument(int pages)
{
    Fixture& fixture = Shared(pages);
    MemoryBuffer buffer(8 << 20);
    std::ostream stream(&buffer);
    fixture.tree->Write(stream);
    const std::string text = buffer.Text();
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::fprintf(stderr, "the plug-in's text is not 7-bit\n");
            return false;
        }
    }
    RapidDocument parsed;
    parsed.Parse<0, rapidjson::UTF8<>>(text.c_str());
    if (parsed.HasParseError()) {
        std::fprintf(stderr, "the plug-in's text does not parse\n");
        return false;
    }
    rapidjson::StringBuffer theirs;
    RapidWriter<rapidjson::StringBuffer> writer(theirs);
    writer.SetMaxDecimalPlaces(2);
    fixture.document.Accept(writer);
    std::printf("tree: %d pages x %d elements; plug-in text %zu bytes, RapidJSON text %zu bytes\n", pages,
                kElementsPerPage, text.size(), theirs.GetSize());
    return SameValue(parsed, fixture.document);
}

} // namespace

int main(int argc, char** argv)
{
    for (int pages : kPageCounts) {
        if (!SameDocument(pages)) {
            std::fprintf(stderr, "the two writers disagree on the tree\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios of times in microseconds (below 1: the plug-in's code is faster)\n");
    for (int pages : kPageCounts) {
        char label[80];
        char ours[80];
        char theirs[80];
        std::snprintf(ours, sizeof ours, "BM_Quillmap_WriteTree/%d", pages);
        std::snprintf(label, sizeof label, "writer / RapidJSON StringBuffer, %d page(s)", pages);
        std::snprintf(theirs, sizeof theirs, "BM_RapidJson_WriteTree_StringBuffer/%d", pages);
        reporter.PrintRatio(label, ours, theirs);
        std::snprintf(label, sizeof label, "writer / RapidJSON OStreamWrapper, %d page(s)", pages);
        std::snprintf(theirs, sizeof theirs, "BM_RapidJson_WriteTree_OStream/%d", pages);
        reporter.PrintRatio(label, ours, theirs);
    }
    reporter.PrintRatio("FormatNumberTo / string stream per number", "BM_FormatNumberTo", "BM_StringStreamFormat");
    benchmark::Shutdown();
    return 0;
}
