#include "worldmap/levels/level_list_flow.h"

#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "match/level_loader.h"

namespace holdvane {

namespace {

void Clear() {
    LevelListFlow::SetActive(false);
}

/// Back in the menu the lists' match is over: a battle started from there ends on its own screens, also when it
/// does not go through the level loader.
void ClearOnTheWayToTheMenu(Velmoran::States::State*, Velmoran::States::State* next) {
    if (next && next->Key() == "menu")
        Clear();
}

} // namespace

void LevelListFlow::LoadLevel() {
    // Every load clears the mark as it starts; this one sets it again once its own load has begun.
    LevelLoader::LevelSelected.RemoveStatic(&Clear);
    LevelLoader::LevelSelected.AddStatic(&Clear);
    if (const auto states = Velmoran::States::StateService::Current()) {
        states->ActiveStateWillChange.RemoveStatic(&ClearOnTheWayToTheMenu);
        states->ActiveStateWillChange.AddStatic(&ClearOnTheWayToTheMenu);
    }
    LevelLoader::LoadLevel();
    active = true;
}

} // namespace holdvane
