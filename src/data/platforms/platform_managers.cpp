/*
 * Calls `Core::Initialize` from the `OnCreate` of each of the three store managers, so placing one
 * in a scene is enough to start the services. The rest describes the components to the type
 * system.
 */
#include "data/platforms/platform_managers.h"

#include "engine/canvas/canvas.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"

namespace Velmoran::Data {

void SteamManager::OnCreate() {
    Core::Initialize();
}

void EpicGamesManager::OnCreate() {
    Core::Initialize();
}

void XboxManager::OnCreate() {
    Core::Initialize();
}

void SteamManager::Describe(engine::TypeBuilder<SteamManager>& type) {
    type.Base<engine::Component>();
}

void EpicGamesManager::Describe(engine::TypeBuilder<EpicGamesManager>& type) {
    type.Base<engine::Component>();
    type.Field("platformManager", &EpicGamesManager::platformManager);
    type.Field("login", &EpicGamesManager::login);
    type.Field("canvasGroup", &EpicGamesManager::canvasGroup);
}

void XboxManager::Describe(engine::TypeBuilder<XboxManager>& type) {
    type.Base<engine::Component>();
}

// Describes the base alone: `onSteamTestMessageReceived` is not a described field.
void SteamConnectionTest::Describe(engine::TypeBuilder<SteamConnectionTest>& type) {
    type.Base<engine::Component>();
}

} // namespace Velmoran::Data
