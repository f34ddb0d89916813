/*
 * Two components hand their own object to static batching once the level is there: one listens to
 * the match manager's event, the other polls once a frame in a routine.
 */
#include "match/static_batching_after_level_loaded.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/static_batching.h"
#include "match/game_manager.h"

namespace holdvane {

void StaticBatchingAfterLevelLoaded::OnStart() {
    // With no manager at this moment nothing is hooked, and no later attempt follows.
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.Add(this, &StaticBatchingAfterLevelLoaded::Combine);
}

void StaticBatchingAfterLevelLoaded::OnDestroy() {
    // Unhooks the handler so that the event cannot call a destroyed component; when the manager
    // has gone first, there is nothing to unhook.
    if (GameManager::Exists())
        if (const auto manager = GameManager::Instance())
            manager->LevelLoaded.Remove(this, &StaticBatchingAfterLevelLoaded::Combine);
}

void StaticBatchingAfterLevelLoaded::Combine() {
    engine::StaticBatching::Combine(Object());
}

void StaticBatchingAfterLevelLoaded::Describe(engine::TypeBuilder<StaticBatchingAfterLevelLoaded>& type) {
    type.Base<engine::Component>();
}

void StaticBatchingAfterLevelLoadedObstacles::OnCreate() {
    StartRoutine(WaitForLevel());
}

engine::Routine StaticBatchingAfterLevelLoadedObstacles::WaitForLevel() {
    while (!GameManager::Instance())
        co_await engine::EndOfFrame();
    while (true) {
        // The manager is fetched anew on each pass, so one that goes away during the wait only
        // prolongs it.
        const auto manager = GameManager::Instance();
        if (manager && manager->IsLevelLoaded())
            break;
        co_await engine::EndOfFrame();
    }
    engine::StaticBatching::Combine(Object());
}

void StaticBatchingAfterLevelLoadedObstacles::Describe(
    engine::TypeBuilder<StaticBatchingAfterLevelLoadedObstacles>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
