#include "app/launch.h"

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"

namespace holdvane {

void LaunchGame() {
    if (engine::Resources::FindFile("Scenes/boot", ".scene"))
        engine::Scenes::Load("boot", engine::LoadMode::Single);
    else
        engine::LogWarning("There is no scene \"boot\" among the game's content, so the screen stays empty");
    Velmoran::Core::Setup();
}

} // namespace holdvane
