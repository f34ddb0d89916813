#include "devtools/testergui/debug_components.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "ui/controls/label.h"
#include "vehicle/vehicle.h"

#include <fmt/format.h>

namespace Velmoran::TesterGUI {

std::string PlayerCords::PositionText(float x, float y, float z) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", x, y, z);
}

void PlayerCords::OnFrame() {
    if (!label)
        return;
    const auto manager = holdvane::GameManager::Instance();
    if (!manager)
        return;
    const auto vehicle = manager->Vehicle();
    if (!vehicle)
        return;
    const engine::Vector3 position = vehicle->Object().GetTransform().Position();
    label->SetTextDirectly(PositionText(position.x, position.y, position.z));
}

void PlayerCords::Describe(engine::TypeBuilder<PlayerCords>& type) {
    type.Base<engine::Component>();
    type.Field("label", &PlayerCords::label);
}

void Scree::OnStart() {
    engine::LogInfo("Done");
    // The frame is drawn at the end of this one: the picture is taken at the next.
    pending = true;
}

void Scree::OnFrame() {
    if (!std::exchange(pending, false))
        return;
    engine::Engine::System<engine::Window>().SaveScreenshot(engine::Engine::Options().dataFolder / "Screenshot.png");
}

void Scree::Describe(engine::TypeBuilder<Scree>& type) {
    type.Base<engine::Component>();
}

} // namespace Velmoran::TesterGUI
