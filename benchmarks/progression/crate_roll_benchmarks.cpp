#include "engine/engine.h"
#include "game_types.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_item.h"

#include <benchmark/benchmark.h>

namespace holdvane {
namespace {

engine::EngineOptions QuietOptions() {
    engine::EngineOptions options;
    options.video = engine::EngineOptions::Video::None;
    options.sound = engine::EngineOptions::Sound::None;
    options.simulatedTime = true;
    return options;
}

std::shared_ptr<LootCrateItem> Coins(int base, bool guaranteed, bool multiple) {
    auto item = std::make_shared<LootCrateItemCurrency>();
    item->CurrencyID = "Coins";
    item->yieldValue.valueBase = base;
    item->guaranteedDrop = guaranteed;
    item->multipleAllowed = multiple;
    item->uniqueCategory = multiple ? "upgrades" : "";
    item->chance = 1;
    return item;
}

/// A crate of the shipped shape: one guaranteed reward and three extra slots drawn from ten entries, two of which may
/// come twice.
void RollTypicalCrate(benchmark::State& state) {
    RegisterGameTypes();
    engine::Engine engine(QuietOptions());
    LootCrateConfig config;
    config.extraItemChances = {1, 1, 1};
    config.categories.categories = {{"upgrades", 2}};
    config.items.push_back(Coins(150, true, false));
    for (int i = 0; i < 10; ++i)
        config.items.push_back(Coins(10 + i, false, i < 2));
    LootCrateHandler handler;
    handler.Initialize(config);
    for (auto _ : state)
        benchmark::DoNotOptimize(handler.GetLootCrate(1, 1));
}
BENCHMARK(RollTypicalCrate)->Unit(benchmark::kMicrosecond);

/// The bound of a roll: five extra slots whose only entry is already in the crate, so each slot fails every try.
void RollCrateWhoseSlotsAllFail(benchmark::State& state) {
    RegisterGameTypes();
    engine::Engine engine(QuietOptions());
    LootCrateConfig config;
    config.extraItemChances = {1, 1, 1, 1, 1};
    config.items = {Coins(5, true, false), Coins(5, false, false)};
    LootCrateHandler handler;
    handler.Initialize(config);
    for (auto _ : state)
        benchmark::DoNotOptimize(handler.GetLootCrate(1, 1));
}
BENCHMARK(RollCrateWhoseSlotsAllFail)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace holdvane
