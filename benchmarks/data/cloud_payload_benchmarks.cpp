#include "data/cloud/cloud_save_utility.h"
#include "engine/engine.h"
#include "engine/io/base64.h"

#include <benchmark/benchmark.h>

#include <random>

namespace Velmoran::Data {
namespace {

/// A cloud cache of `range(0)` chunks of the longest stored size, each Base64 of random bytes as stored records are.
CloudCache ChunkedCache(int chunks) {
    engine::RegisterEngineTypes();
    std::mt19937 random(7);
    CloudCache cache;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        engine::Bytes bytes(262'139 / 4 * 3);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random() % 64);
        cache.insert_or_assign(fmt::format("chunk_1_{}", chunk), engine::Boxed::Of(engine::EncodeBase64(bytes)));
    }
    cache.insert_or_assign("cloud_data_provider_keys", engine::Boxed::Of(std::string(R"(["chunk_1_0"])")));
    return cache;
}

/// What every commit of the snapshot encodes.
void CloudPayloadEncode(benchmark::State& state) {
    const CloudCache cache = ChunkedCache(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state)
        size = CloudSaveUtility::CompressCloudCache(cache).size();
    state.counters["payload_bytes"] = static_cast<double>(size);
}
BENCHMARK(CloudPayloadEncode)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

/// What the first read of the snapshot decodes.
void CloudPayloadDecode(benchmark::State& state) {
    const engine::Bytes payload = CloudSaveUtility::CompressCloudCache(ChunkedCache(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(CloudSaveUtility::ParseCompressedCloudData(payload));
}
BENCHMARK(CloudPayloadDecode)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Velmoran::Data
