#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace holdvane {
namespace {

/// A shipped death-match level with barrels, loaded from the menu and played alone.
class CachedPropsMatchTest : public LaunchedMatchTest {
protected:
    static int Solid(const Volume& volume) {
        int solid = 0;
        for (const engine::Ref<Chunk>& chunk : volume.Chunks())
            solid += chunk->EnabledCount();
        return solid;
    }
    /// The solid voxels of the shared cached barrel.
    static int Cached(const Volume& volume) {
        int solid = 0;
        for (const engine::Ref<Chunk>& chunk : volume.Chunks())
            if (const auto cache = chunk->Data()->Cache(); cache && cache->bricks)
                solid += static_cast<int>(std::ranges::count_if(*cache->bricks, [](std::uint8_t b) { return b != 0; }));
        return solid;
    }
};

TEST_F(CachedPropsMatchTest, TheBarrelsOfALevelHaveTheirVoxelSettingsAndCollidersAndMendThemselves) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    GameRules::SetGameModeType(GameModeType::FreeDrive);
    GameplayCommands::UseLevel("Single_DeathMatch/level07");
    Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    ASSERT_TRUE(RunUntil(
        [&] { return GameManager::Instance() && GameManager::Instance()->State() == GameState::Playing; }, 40));

    // The level's barrel at (4, 4, 30), made from the baked cache of every barrel.
    engine::Ref<VolumeCachePoolObject> barrel;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const auto& each : engine::Scenes::FindComponents<VolumeCachePoolObject>())
                if (each->GetVolume() && each->Object().Name().starts_with("Barrel") &&
                    engine::Distance(each->GetTransform().Position(), engine::Vector3(4, 4, 30)) < 1)
                    barrel = each;
            return static_cast<bool>(barrel);
        },
        10));
    Volume& volume = *barrel->GetVolume();
    for (const engine::Ref<Chunk>& chunk : volume.Chunks()) {
        const engine::Ref<VoxelManager> manager = chunk->GetVoxelManager();
        ASSERT_TRUE(manager) << "every chunk of a cached barrel has its voxel manager";
        ASSERT_TRUE(manager->Config());
        EXPECT_EQ(manager->Config()->Name(), "Plain");
    }
    const int whole = Cached(volume);
    ASSERT_GT(whole, 0);
    // The cars' arrival may have chipped it: it is let mend that first.
    const engine::Ref<VolumeCache> cache = barrel->GetComponent<VolumeCache>();
    ASSERT_TRUE(RunUntil([&] { return Solid(volume) == whole && !cache->RepairPending(); }, 35))
        << Solid(volume) << " of " << whole;

    // Every barrel of the level can be hit: each copy's collider has the shape it shows.
    int barrels = 0;
    for (const auto& each : engine::Scenes::FindComponents<VolumeCachePoolObject>())
        if (each->GetVolume() && each->Object().Name().starts_with("Barrel")) {
            ++barrels;
            for (const engine::Ref<Chunk>& chunk : each->GetVolume()->Chunks())
                if (chunk->EnabledCount() > 0) {
                    EXPECT_TRUE(chunk->Collider() && chunk->Collider()->SharedMesh())
                        << "barrel at " << each->GetTransform().Position().x << ", "
                        << each->GetTransform().Position().z;
                }
        }
    EXPECT_GT(barrels, 1);

    // A bite out of its top, as a shot takes it.
    for (int x = 3; x < 7; ++x)
        for (int z = 3; z < 7; ++z)
            volume.SetValue(x, 11, z, 0);
    RunFrames(2);
    ASSERT_LT(Solid(volume), whole);
    ASSERT_TRUE(RunUntil([&] { return cache->RepairPending(); }, 1)) << "the first change schedules the repair";

    // Its repair comes 30 s after its first change, and undoes every change since.
    RunSeconds(25);
    EXPECT_LT(Solid(volume), whole) << "not mended before its time";
    EXPECT_TRUE(RunUntil([&] { return Solid(volume) == whole; }, 7)) << Solid(volume) << " of " << whole;
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(CachedPropsMatchTest, TheArenasBarrelsKeepEveryVoxelUntilSomethingHitsThem) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    GameRules::SetGameModeType(GameModeType::FreeDrive);
    GameplayCommands::UseLevel("Single_DeathMatch/level07");
    Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    // Watched from the moment they are there: the cars are put on the spawn points while the level loads.
    std::vector<engine::Ref<VolumeCachePoolObject>> barrels;
    ASSERT_TRUE(RunUntil(
        [&] {
            barrels.clear();
            for (const auto& each : engine::Scenes::FindComponents<VolumeCachePoolObject>())
                if (each->GetVolume() && each->Object().Name().starts_with("Barrel") && Cached(*each->GetVolume()) > 0)
                    barrels.push_back(each);
            return barrels.size() == 4;
        },
        40));
    const int whole = Cached(*barrels.front()->GetVolume());
    const auto broken = [&]() -> std::string {
        for (const auto& barrel : barrels)
            if (const int solid = barrel ? Solid(*barrel->GetVolume()) : -1; solid != whole)
                return fmt::format("the barrel at {}, {} has {} of {} voxels", barrel->GetTransform().Position().x,
                                   barrel->GetTransform().Position().z, solid, whole);
        return {};
    };
    const auto playing = [] {
        return GameManager::Instance() && GameManager::Instance()->State() == GameState::Playing;
    };
    // Until the green light every car stands where it started, so nothing but its start can have broken one.
    while (!playing() && broken().empty())
        RunFrames(1);
    ASSERT_EQ(broken(), "") << "before the match began";

    // A hit still breaks one, as a car's collision does.
    Volume& volume = *barrels.front()->GetVolume();
    General::CollapseSphere(0, volume, engine::Vector3(5, 11, 5), 3, true, false, VolumeDamageReport::Map, false,
                            engine::Vector3(0));
    EXPECT_TRUE(RunUntil([&] { return Solid(volume) < whole; }, 2));
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace holdvane
