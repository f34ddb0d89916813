#include "data/data_types.h"
#include "data/storage/data_serializer.h"
#include "data/storage/formatters.h"
#include "framework/framework_types.h"

#include <benchmark/benchmark.h>

namespace Velmoran::Data {
namespace {

/// `count` properties, half numbers and half short texts, as one tag group.
PropertyMap Group(int count) {
    PropertyMap group;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<PropertyData>();
        record->Key = "property" + std::to_string(i);
        if (i % 2)
            record->SetProperty(std::make_shared<SmartProperty<std::int32_t>>(i));
        else
            record->SetProperty(std::make_shared<SmartProperty<std::string>>("value of " + record->Key));
        group.insert_or_assign(record->Key, record);
    }
    return group;
}

/// What one save of a group costs on the calling thread when it is serialised there.
void SerializeGroup(benchmark::State& state) {
    RegisterFrameworkTypes();
    RegisterDataTypes();
    const PropertyMap group = Group(static_cast<int>(state.range(0)));
    const Serialization::BinaryDataSerializer serializer;
    for (auto _ : state)
        benchmark::DoNotOptimize(serializer.Serialize(group, nullptr));
}
BENCHMARK(SerializeGroup)->Arg(100)->Arg(1000);

void DeserializeGroup(benchmark::State& state) {
    RegisterFrameworkTypes();
    RegisterDataTypes();
    const Serialization::BinaryDataSerializer serializer;
    const std::string text = serializer.Serialize(Group(static_cast<int>(state.range(0))), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(serializer.DeserializeGroup(text));
}
BENCHMARK(DeserializeGroup)->Arg(100)->Arg(1000);

/// Cutting a 1 MB group text into preference chunks.
void CutIntoChunks(benchmark::State& state) {
    const std::string text(1 << 20, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(StringContainerToDictionaryProviderFormatter::Cut(text));
}
BENCHMARK(CutIntoChunks);

} // namespace
} // namespace Velmoran::Data
