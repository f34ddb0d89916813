#include "app/launch.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"

#include <utility>

namespace holdvane {

void LaunchGame() {
    if (engine::Resources::FindFile("Scenes/boot", ".scene"))
        engine::Scenes::Load("boot", engine::LoadMode::Single);
    else
        engine::LogWarning("There is no scene \"boot\" among the game's content, so the screen stays empty");
    Velmoran::Core::Setup();
    // The services go with the engine, while the scenes and every other part of the game still exist; left to the
    // end of the process they would die in no particular order.
    static bool closes = false;
    if (!std::exchange(closes, true))
        engine::Engine::Closing.AddStatic(+[] { Velmoran::Core::Reset(); });
}

} // namespace holdvane
