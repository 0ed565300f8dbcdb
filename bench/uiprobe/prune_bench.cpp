// Pruning n nodes to n/2: the heap-based pruneToLimit against the pass-by-pass reference.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "reference_prune.h"
#include "uiprobe/prune.h"

namespace uiprobe {
namespace {

// A forest shaped like an application's: three windows, fan-out of up to eight, a mix of
// plain texts, boxed groups, enabled buttons and the odd focused field.
Forest makeForest(int64_t nodes) {
  std::mt19937 random(7);
  Forest roots;
  std::vector<TreeNode*> open;
  for (int i = 0; i < 3; ++i) {
    roots.push_back(std::make_unique<TreeNode>(std::to_string(i), "AXWindow", "w", std::nullopt, Bbox{0, 0, 800, 600},
                                               true, false, std::nullopt));
    open.push_back(roots.back().get());
  }
  std::size_t next = 0;
  for (int64_t made = 3; made < nodes; ++made) {
    TreeNode& parent = *open[next];
    if (parent.children.size() >= static_cast<std::size_t>(std::uniform_int_distribution<int>(2, 8)(random))) ++next;
    TreeNode& host = *open[next];
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    const bool focused = kind == 0;
    const std::string role = kind < 30 ? "AXButton" : kind < 60 ? "AXGroup" : "AXStaticText";
    std::optional<Bbox> box;
    if (kind % 2 == 0) box = Bbox{1, 2, 3, 4};
    host.children.push_back(std::make_unique<TreeNode>(host.id + "." + std::to_string(host.children.size()), role, "n",
                                                       std::nullopt, box, true, focused, std::nullopt));
    open.push_back(host.children.back().get());
  }
  return roots;
}

template <void (*Prune)(Forest&, int64_t)>
void pruneHalf(benchmark::State& state) {
  const int64_t nodes = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    Forest roots = makeForest(nodes);
    state.ResumeTiming();
    Prune(roots, nodes / 2);
    state.PauseTiming();
    if (countNodes(roots) != nodes / 2) state.SkipWithError("pruning missed the limit");
    roots.clear();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_Prune(benchmark::State& state) { pruneHalf<&uiprobe::pruneToLimit>(state); }
void BM_PruneReference(benchmark::State& state) { pruneHalf<&uiprobe::reference::pruneToLimit>(state); }

BENCHMARK(BM_Prune)->Arg(300)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PruneReference)->Arg(300)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace uiprobe
