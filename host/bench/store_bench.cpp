// Serving every packed asset through the resolver against bare Brotli decompression of the
// same streams, measured in one run; prints the resolver's overhead and the store's ratio.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <iostream>
#include <map>
#include <memory>

#include "store/app_assets.hpp"
#include "store/resolver.hpp"

namespace {

using lanxi::store::app_assets;
using lanxi::store::Entry;

void resolve_every_asset(benchmark::State& state) {
  for (auto _ : state) {
    for (const Entry& entry : app_assets().slots) {
      auto response = lanxi::store::resolve(app_assets(), entry.key);
      benchmark::DoNotOptimize(response.body.data.get());
    }
  }
}
BENCHMARK(resolve_every_asset)->Unit(benchmark::kMillisecond);

// The baseline: the decoder alone, into a fresh buffer of the known size.
void decompress_every_asset(benchmark::State& state) {
  for (auto _ : state) {
    for (const Entry& entry : app_assets().slots) {
      const std::string_view input = lanxi::store::compressed_bytes(app_assets(), entry);
      auto output = std::make_unique_for_overwrite<std::uint8_t[]>(entry.raw_size);
      std::size_t size = entry.raw_size;
      BrotliDecoderDecompress(input.size(), reinterpret_cast<const std::uint8_t*>(input.data()),
                              &size, output.get());
      benchmark::DoNotOptimize(output.get());
    }
  }
}
BENCHMARK(decompress_every_asset)->Unit(benchmark::kMillisecond);

// Console output as usual, plus the times kept for the comparison.
class Recorder : public benchmark::ConsoleReporter {
 public:
  Recorder() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) cpu_[run.benchmark_name()] = run.GetAdjustedCPUTime();
  }
  double cpu(const std::string& name) const {
    const auto it = cpu_.find(name);
    return it == cpu_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  std::uint64_t compressed = 0, raw = 0;
  for (const Entry& entry : app_assets().slots) {
    compressed += entry.compressed_size;
    raw += entry.raw_size;
  }
  std::cout << "store: " << app_assets().slots.size() << " assets, " << compressed
            << " bytes compressed, " << raw << " bytes raw, ratio "
            << (raw ? static_cast<double>(compressed) / static_cast<double>(raw) : 0) << '\n';
  const double bare = recorder.cpu("decompress_every_asset");
  if (bare > 0) {
    const double overhead = recorder.cpu("resolve_every_asset") / bare - 1;
    std::cout << "resolver overhead over bare decompression: " << overhead * 100 << " %\n";
  }
  return 0;
}
