#include "async/client/json.h"
#include "async/client/request.h"
#include "async/client/response_records.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace QORVX {
namespace {

/// The longest answer that the client takes: a table of rankings rows, each with its player's data, up to the bound.
std::string LargestRankingsAnswer() {
    std::string rows;
    for (int i = 0; rows.size() + 400 < QORVXRequest::MaxAnswerSize; ++i)
        rows += fmt::format(R"({}{{"Id":"g_{:08x}","N":"Rival{}","Co":"es","Lvl":26,"S":{}.5,"ST":"","Rk":{},"SO":{},)"
                            R"("USt":"active","AvatarId":"3","UD":{{"a":{},"cars":[1,2,3],"name":"Driver {}"}}}})",
                            i ? "," : "", i, i, 100000 - i, i + 1, i, i, i);
    return R"({"Ss":true,"Data":{"Hs":[)" + rows + R"(],"Tot":5000,"WE":2973}})";
}

/// Parses the largest answer and reads its record, as the main thread does when it arrives.
void ParseLargestAnswer(benchmark::State& state) {
    const std::string answer = LargestRankingsAnswer();
    for (auto _ : state) {
        const auto parsed = JsonText::Parse(answer);
        const auto args = GetRankingsArgs::FromJson(*parsed->Find("Data"));
        benchmark::DoNotOptimize(args.rankings);
    }
    state.counters["bytes"] = static_cast<double>(answer.size());
}
BENCHMARK(ParseLargestAnswer)->Unit(benchmark::kMillisecond);

/// An answer of the same length that is one object of tens of thousands of members, as a hostile server sends.
void ParseObjectOfManyMembers(benchmark::State& state) {
    std::string members;
    for (int i = 0; members.size() + 20 < QORVXRequest::MaxAnswerSize; ++i)
        members += fmt::format(R"({}"k{}":{})", i ? "," : "", i, i);
    const std::string answer = "{" + members + "}";
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonText::Parse(answer));
    state.counters["bytes"] = static_cast<double>(answer.size());
}
BENCHMARK(ParseObjectOfManyMembers)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace QORVX
