// Request throughput of the daemon core: one ping line decoded, dispatched and answered, in
// process on the fake platform. The answer goes through a real ostream into a buffer that
// is emptied on every flush, as a pipe would take it.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>

#include "deskhand/daemon.h"
#include "deskhand/platform/fake/fake_platform.h"

namespace {

// Takes whatever is written and forgets it at each flush, keeping the byte count.
class DiscardingBuffer : public std::streambuf {
 public:
  DiscardingBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
  uint64_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    sync();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override {
    bytes += static_cast<uint64_t>(pptr() - pbase());
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  char buffer_[4096];
};

void servePingLine(benchmark::State& state, std::string_view line) {
  deskhand::platform::fake::FakePlatform platform;
  DiscardingBuffer sink;
  std::ostream out(&sink);
  deskhand::Responder responder(out);
  deskhand::Context context{platform, responder};
  for (auto _ : state) deskhand::serveLine(context, line);
  state.SetItemsProcessed(state.iterations());
  if (sink.bytes != static_cast<uint64_t>(state.iterations()) * 26) state.SkipWithError("unexpected response bytes");
}

void BM_PingRequest(benchmark::State& state) { servePingLine(state, R"({"action":"ping"})"); }
BENCHMARK(BM_PingRequest);

// A ping as a host typically frames it, with members the ping ignores.
void BM_PingRequestWithMembers(benchmark::State& state) {
  servePingLine(state, R"(  {"action":"ping","x":640.5,"y":360,"keys":["cmd","c"],"extra":{"a":[1,2,3]}}  )");
}
BENCHMARK(BM_PingRequestWithMembers);

// The two halves on their own, to see where a request's time goes.
void BM_DecodeOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(deskhand::decodeCommand(R"({"action":"ping"})"));
}
BENCHMARK(BM_DecodeOnly);

void BM_RespondOnly(benchmark::State& state) {
  DiscardingBuffer sink;
  std::ostream out(&sink);
  deskhand::Responder responder(out);
  for (auto _ : state) responder.respondOk("pong");
}
BENCHMARK(BM_RespondOnly);

}  // namespace

BENCHMARK_MAIN();
