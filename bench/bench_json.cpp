// Parsing portal replies through the nesting-bounded parser: what the depth
// check costs on a list page, and a large reply nested deep (but within the
// limit).
//
//   BM_BoundedParseXwlistPage1000     the 1,000-item list page, JSON::parse
//   BM_UnboundedParseXwlistPage1000   the same page, the library's own parse
//   BM_BoundedParse10MBNested100      a 10 MB reply whose records nest 100 levels
//
// Figures are in the report of the change that added the limit; the bounded
// parse must stay within 10 % of the unbounded one per item.

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"

namespace {

// A 1,000-item page shaped as the news list's (the fields a row reads).
std::string jsonBenchListPage() {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < 1000; ++i) {
    const int id = 500000 - i;
    list.push_back({
        {"id", std::to_string(id)},
        {"title", "澜溪新闻 第" + std::to_string(i) + "条：市区道路改造工程今日全面开工"},
        {"description", "记者从市交通局获悉，本次改造涉及主干道十二条，预计年底前完成。"},
        {"hits", std::to_string(1000 + i * 7)},
        {"posttime", std::to_string(1398933000 - i * 600)},
        {"icon", "http://127.0.0.1:8090/pics/icon" + std::to_string(i % 30) + ".jpg"},
        {"picurl", nlohmann::json::array({"http://127.0.0.1:8090/pics/" + std::to_string(id) + "a.jpg"})},
    });
  }
  return nlohmann::json({{"status", 1}, {"list", list}}).dump();
}

// About 10 MB: a list of records, each wrapped 100 levels deep.
std::string jsonBenchNestedReply(std::size_t* records) {
  std::string record;
  for (int level = 0; level < 97; ++level) record += R"({"a":)";
  record += R"({"id":"123456","title":"市区道路改造工程今日全面开工","hits":"1007"})";
  record += std::string(97, '}');
  std::string text = R"({"status":1,"list":[)";
  *records = 0;
  while (text.size() < 10u * 1024 * 1024) {
    if (*records) text += ',';
    text += record;
    ++*records;
  }
  return text + "]}";
}

void BM_BoundedParseXwlistPage1000(benchmark::State& state) {
  const std::string body = jsonBenchListPage();
  for (auto _ : state) {
    auto reply = JSON::parse(body);
    benchmark::DoNotOptimize(reply->size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_UnboundedParseXwlistPage1000(benchmark::State& state) {
  const std::string body = jsonBenchListPage();
  for (auto _ : state) {
    auto reply = nlohmann::json::parse(body, nullptr, false);
    benchmark::DoNotOptimize(reply.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_BoundedParse10MBNested100(benchmark::State& state) {
  std::size_t records = 0;
  const std::string body = jsonBenchNestedReply(&records);
  for (auto _ : state) {
    // The records take about forty times their text: far past the bound a
    // reply of this size has, so the parse is given a bound it fits.
    auto reply = JSON::parse(body, 64 * body.size());
    if (!reply) {
      state.SkipWithError("refused");
      break;
    }
    benchmark::DoNotOptimize(reply->size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records));
}

}  // namespace

BENCHMARK(BM_BoundedParseXwlistPage1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnboundedParseXwlistPage1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundedParse10MBNested100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
