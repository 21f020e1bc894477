// The whole export of generated documents of 10, 100 and 1,000 pages (pages and output bytes
// per second, and the memory the export holds at its peak), and the export's character diff
// against dtl on paragraph-sized texts, with the ratio of the two printed after the run.
#include <dlfcn.h>

#include <benchmark/benchmark.h>
#include <dtl/dtl.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include <tarncore.h>
#include <winsim/filesystem.h>
#include <winsim/machine.h>

#include "counting_allocator.h"
#include "document_generator.h"
#include "export/document_writer.h"
#include "export/text_diff.h"
#include "framework/error_handlers.h"
#include "framework/native_library.h"
#include "plugin_module.h"

namespace {

constexpr wchar_t kSupportDirectory[] = L"C:\\Program Files\\Tarn\\Support";
constexpr wchar_t kHostImage[] = L"C:\\Program Files\\Tarn\\zelt-convert.exe";
constexpr wchar_t kSupportVariable[] = L"TARNPAL_SUPPORT_DIR";
constexpr int kPageCounts[] = {10, 100, 1000};

// The engine as this program holds it, to load descriptions; the plug-in loads the same
// library through winsim and gets the same module.
class Engine {
 public:
  Engine() : module_(dlopen(TARN_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (module_ == nullptr) throw std::runtime_error(std::string("cannot open the engine: ") + dlerror());
  }
  template <class Signature>
  Signature* fn(const char* name) const {
    void* address = dlsym(module_, name);
    if (address == nullptr) throw std::runtime_error(std::string("the engine does not export ") + name);
    return reinterpret_cast<Signature*>(address);
  }

 private:
  void* module_;
};

const Engine& TheEngine() {
  static const Engine engine;
  return engine;
}

// A generated document loaded into the engine, with its host document.
class LoadedDocument {
 public:
  explicit LoadedDocument(int pages) {
    const std::string description = document_generator::Generate(pages);
    model_ = TheEngine().fn<void*(const char*)>("TarnStandIn_LoadDocumentText")(description.c_str());
    if (model_ == nullptr) throw std::runtime_error("the generated description does not load");
    host_ = std::make_unique<CTarnDocBase>(model_);
    TheEngine().fn<int32_t(void*, const void*)>("TarnStandIn_AttachHostDocument")(model_, host_.get());
  }
  ~LoadedDocument() {
    host_.reset();
    TheEngine().fn<void(void*)>("TarnStandIn_FreeDocument")(model_);
  }
  LoadedDocument(const LoadedDocument&) = delete;
  LoadedDocument& operator=(const LoadedDocument&) = delete;

  CTarnDocBase* host() const { return host_.get(); }

 private:
  void* model_ = nullptr;
  std::unique_ptr<CTarnDocBase> host_;
};

LoadedDocument& Document(int pages) {
  static std::map<int, std::unique_ptr<LoadedDocument>> documents;
  auto& slot = documents[pages];
  if (!slot) slot = std::make_unique<LoadedDocument>(pages);
  return *slot;
}

// Counts the bytes written and keeps none of them.
class CountingBuffer : public std::streambuf {
 public:
  CountingBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
  std::uint64_t Count() const { return counted_ + static_cast<std::uint64_t>(pptr() - pbase()); }

 protected:
  int_type overflow(int_type c) override {
    counted_ += static_cast<std::uint64_t>(pptr() - pbase());
    setp(buffer_, buffer_ + sizeof buffer_);
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

 private:
  char buffer_[1 << 16];
  std::uint64_t counted_ = 0;
};

// Runs `body` as the host process of a simulated machine whose support directory holds the
// engine, with the engine loaded and the plug-in's handlers registered, as the export's run
// has them.
void AsHost(const std::function<void()>& body) {
  winsim::Machine machine;
  const std::string engine_path = TARN_ENGINE_PATH;
  winsim::file_system(machine).mount_host_directory(kSupportDirectory,
                                                   engine_path.substr(0, engine_path.find_last_of('/')));
  machine.environment()[kSupportVariable] = kSupportDirectory;
  winsim::ProcessSpec process_desc;
  process_desc.image_path = kHostImage;
  machine.run(process_desc, [&] {
    OnPluginLoad();
    {
      TarnFramework::LoadNativeLibraryFromSupportDirectory();
      TarnFramework::RegisterHandlers();
      TarnFramework::HandlerRegistrationScope registration;
      body();
    }
    OnPluginUnload();
    return DWORD{0};
  });
}

// The export of the whole document into a stream that keeps nothing: the export's own work,
// without the file system's.
void BM_Export(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  LoadedDocument& document = Document(pages);
  std::uint64_t bytes = 0;
  std::size_t peak = 0;
  std::size_t retained = 0;
  AsHost([&] {
    for (auto _ : state) {
      CountingBuffer buffer;
      std::ostream out(&buffer);
      const std::size_t before = counting_allocator::LiveBytes();
      counting_allocator::ResetPeak();
      WriteDocument(document.host(), out, false, nullptr);
      peak = std::max(peak, counting_allocator::PeakBytes() - before);
      retained = std::max(retained, counting_allocator::LiveBytes() - before);
      bytes = buffer.Count();
      if (!out.good()) state.SkipWithError("the stream failed");
    }
  });
  const double runs = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["pages_per_second"] = benchmark::Counter(pages * runs, benchmark::Counter::kIsRate);
  state.counters["output_bytes"] = static_cast<double>(bytes);
  state.counters["peak_KiB"] = static_cast<double>(peak) / 1024;
  state.counters["retained_KiB"] = static_cast<double>(retained) / 1024;
}

// Paragraph texts as the model holds them, and as the layout shows them: line feeds where the
// lines end, tabs turned to spaces, a run in small capitals upper-cased, a character dropped
// and one added. A few hundred characters each.
struct TextPair {
  std::wstring model;
  std::wstring layout;
};

std::vector<TextPair> ParagraphPairs() {
  static const wchar_t* const kWords[] = {L"survey", L"gauge",  L"reading", L"station", L"north", L"pressure",
                                          L"flow",   L"meter",  L"logger",  L"field",   L"team",  L"record",
                                          L"week",   L"river",  L"bank",    L"level",   L"daily", L"sample"};
  std::vector<TextPair> pairs;
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  };
  for (int i = 0; i < 64; ++i) {
    TextPair pair;
    while (pair.model.size() < 300 + next(200)) {
      if (!pair.model.empty()) pair.model += next(9) == 0 ? L'\t' : L' ';
      pair.model += kWords[next(std::size(kWords))];
    }
    pair.layout = pair.model;
    for (wchar_t& c : pair.layout) {
      if (c == L'\t') c = L' ';
    }
    for (std::size_t at = 60; at < pair.layout.size(); at += 60 + next(20)) {
      const std::size_t space = pair.layout.find(L' ', at);
      if (space == std::wstring::npos) break;
      pair.layout.insert(space + 1, 1, L'\n');
      at = space;
    }
    const std::size_t caps = next(static_cast<std::uint32_t>(pair.layout.size() - 20));
    for (std::size_t k = caps; k < caps + 12; ++k) pair.layout[k] = static_cast<wchar_t>(towupper(pair.layout[k]));
    pair.layout.erase(next(static_cast<std::uint32_t>(pair.layout.size())), 1);
    pair.layout.insert(next(static_cast<std::uint32_t>(pair.layout.size())), 1, L'\x2011');
    pair.layout += L'\n';
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

const std::vector<TextPair>& Pairs() {
  static const std::vector<TextPair> pairs = ParagraphPairs();
  return pairs;
}

void BM_DiffTexts(benchmark::State& state) {
  for (auto _ : state) {
    for (const TextPair& pair : Pairs()) benchmark::DoNotOptimize(DiffTexts(pair.layout, pair.model));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Pairs().size()));
}

void BM_Dtl(benchmark::State& state) {
  for (auto _ : state) {
    for (const TextPair& pair : Pairs()) {
      dtl::Diff<wchar_t, std::wstring> diff(pair.layout, pair.model);
      diff.compose();
      benchmark::DoNotOptimize(diff.getEditDistance());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Pairs().size()));
}

// Both find shortest edit scripts: the same number of edits on every pair.
bool SameEditDistances() {
  std::size_t characters = 0;
  for (const TextPair& pair : Pairs()) {
    dtl::Diff<wchar_t, std::wstring> diff(pair.layout, pair.model);
    diff.compose();
    const std::size_t ours = DiffTexts(pair.layout, pair.model).size();
    if (static_cast<long long>(ours) != diff.getEditDistance()) {
      std::fprintf(stderr, "edit distances differ: %zu here, %lld by dtl\n", ours, diff.getEditDistance());
      return false;
    }
    characters += pair.model.size();
  }
  std::printf("diff: %zu paragraph pairs, %zu characters on average\n", Pairs().size(), characters / Pairs().size());
  return true;
}

BENCHMARK(BM_Export)->Arg(kPageCounts[0])->Arg(kPageCounts[1])->Arg(kPageCounts[2])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dtl)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's times (the median when there are repetitions) for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0) {
        times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        medians_.insert(name);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatio(const char* label, const std::string& top, const std::string& bottom) const {
    const auto t = times_.find(top);
    const auto b = times_.find(bottom);
    if (t == times_.end() || b == times_.end() || b->second.real == 0.0 || b->second.cpu == 0.0) return;
    std::printf("%-28s real %9.2f / %9.2f = %5.2f   cpu %9.2f / %9.2f = %5.2f\n", label, t->second.real,
                b->second.real, t->second.real / b->second.real, t->second.cpu, b->second.cpu,
                t->second.cpu / b->second.cpu);
  }

 private:
  struct Times {
    double real;
    double cpu;
  };
  std::map<std::string, Times> times_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!SameEditDistances()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratio of times in microseconds (below 1: the export's diff is faster)\n");
  reporter.PrintRatio("DiffTexts / dtl", "BM_DiffTexts", "BM_Dtl");
  benchmark::Shutdown();
  return 0;
}
