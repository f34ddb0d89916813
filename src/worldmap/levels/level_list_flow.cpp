#include "worldmap/levels/level_list_flow.h"

#include "match/level_loader.h"

namespace holdvane {

namespace {

void Clear() {
    LevelListFlow::SetActive(false);
}

} // namespace

void LevelListFlow::LoadLevel() {
    // Every load clears the mark as it starts; this one sets it again once its own load has begun.
    LevelLoader::LevelSelected.RemoveStatic(&Clear);
    LevelLoader::LevelSelected.AddStatic(&Clear);
    LevelLoader::LoadLevel();
    active = true;
}

} // namespace holdvane
