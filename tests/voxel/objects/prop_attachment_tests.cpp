/*
 * Plays a shipped level to check that a street lamp's light and sparks follow the state of a voxel
 * in its head. The fixture launches the game, waits for the menu, picks mode and level and
 * switches to gameplay. The test then finds a wired lamp, clears and refills the head voxel, and
 * lets frames pass before it looks at the result. Effect copies are counted under the lamp's
 * wiring, which must hold none once they have played.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/objects/attachments/state_change_reactions.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

/// A shipped level with its props, loaded from the menu.
class PropTest : public LaunchedMatchTest {
protected:
    void StartLevel(GameModeType mode, const std::string& level) {
        LaunchGame();
        // The menu has to be the active state before mode and level are chosen and the switch is
        // requested. Each wait has its own limit, so a stuck launch fails here with the name of
        // the state it hangs in.
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        GameRules::SetGameModeType(mode);
        GameplayCommands::UseLevel(level);
        Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        ASSERT_TRUE(RunUntil([&] { return GameManager::Instance() && GameManager::Instance()->IsLevelLoaded(); }, 40));
    }
    /// The lamp's head voxel that its glow and its sparks are bound to.
    static void SetHead(Volume& volume, bool solid) { volume.SetValue(3, 15, 3, solid ? 1 : 0); }
    /// The copies of the sparks effect that play under the lamp's wiring.
    static int SparksUnder(const engine::SceneObject& wiring) {
        int playing = 0;
        // Inactive children are visited as well, so the activity check on the next line alone
        // decides what counts as playing.
        for (const auto& system : wiring.GetComponentsInChildren<engine::ParticleSystem>(engine::Inactive::Include))
            playing += system->Object().ActiveInHierarchy() ? 1 : 0;
        return playing;
    }
};

/// The free-drive yard's street lamps.
using LampTest = PropTest;

TEST_F(LampTest, AKnockedOffHeadGoesDarkAndThrowsSparksWhoseCopiesGoBackToTheirPool) {
    // A fatal assertion inside StartLevel leaves only that helper, so this wrapper is what stops
    // the test when the level did not load.
    ASSERT_NO_FATAL_FAILURE(StartLevel(GameModeType::FreeDrive, "Freedrive/level02"));
    engine::Ref<ShapeModelVolume> lamp;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Volume and wiring may appear some frames after the level reports loaded, hence the
            // polling. When several lamps qualify, the last one visited is kept.
            for (const auto& each : engine::Scenes::FindComponents<ShapeModelVolume>())
                if (each->model == "Voxels/Props/Lamp" && each->GetVolume() &&
                    each->GetComponentInChildren<StateChangeAnimation>(engine::Inactive::Include))
                    lamp = each;
            return static_cast<bool>(lamp);
        },
        10))
        << "a lamp of the level, with its wiring bound to its head";
    Volume& volume = *lamp->GetVolume();
    const engine::Ref<StateChangeAnimation> wiring =
        lamp->GetComponentInChildren<StateChangeAnimation>(engine::Inactive::Include);
    const engine::Ref<engine::Light> glow = lamp->GetComponentInChildren<engine::Light>(engine::Inactive::Include);
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->Object().ActiveInHierarchy());
    EXPECT_EQ(SparksUnder(wiring->Object()), 0) << "a whole lamp shows no sparks";

    SetHead(volume, false);
    // The reaction is checked after a few frames, not right after the voxel is written.
    RunFrames(3);
    EXPECT_FALSE(glow->Object().ActiveInHierarchy()) << "the head is dark";
    EXPECT_EQ(SparksUnder(wiring->Object()), 1);
    // Mended and knocked off again and again: each shower's copy goes back once it has played.
    for (int hit = 0; hit < 3; ++hit) {
        SetHead(volume, true);
        RunFrames(3);
        EXPECT_TRUE(glow->Object().ActiveInHierarchy());
        SetHead(volume, false);
        RunFrames(3);
    }
    RunSeconds(2);
    EXPECT_EQ(SparksUnder(wiring->Object()), 0) << "no copy stays with the lamp";
    // Stronger than the count above: a finished copy left inactive under the wiring would pass
    // that one but still be a child here.
    EXPECT_EQ(wiring->GetTransform().ChildCount(), 0) << "the copies left the lamp for their pool";
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
