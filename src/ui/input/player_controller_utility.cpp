#include "ui/input/player_controller_utility.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/screen.h"
#include "engine/canvas/text.h"
#include "engine/core/log.h"
#include "engine/input/player_input.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

#include <fmt/format.h>

namespace Velmoran {

void PlayerControllerUtility::OnCreate() {
    if (!inputs)
        inputs = GetComponent<engine::PlayerInputManager>();
    if (inputs) {
        inputs->PlayerJoined.Add(this, [] { engine::LogError("### JOINED"); });
        inputs->PlayerLeft.Add(this, [] { engine::LogError("### LEFT"); });
    }
}

void PlayerControllerUtility::OnDestroy() {
    if (overlay)
        engine::Destroy(overlay);
}

void PlayerControllerUtility::Toggle() {
    if (overlay) {
        engine::Destroy(overlay);
        overlay = {};
        return;
    }
    engine::SceneObject& root = engine::SceneObject::Create("Player input overlay");
    engine::Scenes::KeepAcrossLoads(root);
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>([](engine::Canvas& canvas) { canvas.sortingOrder = 30000; });
    engine::SceneObject& box = engine::SceneObject::Create("Box", root.GetTransform());
    box.AddComponent<engine::RectTransform>();
    box.AddComponent<engine::Image>([](engine::Image& image) { image.SetColor({0, 0, 0, 0.5f}); });
    engine::SceneObject& lines = engine::SceneObject::Create("Lines", box.GetTransform());
    lines.AddComponent<engine::RectTransform>().Stretch();
    text = lines.AddComponent<engine::Text>([](engine::Text& made) {
        made.font = engine::Resources::Load<engine::Font>("Fonts/Body");
        made.fontSize = 20;
        made.SetColor({1, 235 / 255.f, 4 / 255.f, 1});
    });
    overlay = root;
    Draw();
}

std::string PlayerControllerUtility::Lines() const {
    std::string shown;
    if (!lastInput.empty())
        shown += "Last Input: " + lastInput + "\n";
    const auto players = engine::PlayerInput::All();
    shown += fmt::format("Controllers: {}\n", players.size());
    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto devices = players[i]->PairedDevices();
        shown += fmt::format("{}. {} Devices ({}): ", i + 1, players[i]->CurrentControlScheme(), devices.size());
        for (const auto& device : devices)
            if (device)
                shown += device->Name() + " / ";
        shown += "\n";
    }
    return shown;
}

void PlayerControllerUtility::NoteButtons() {
    // The first bound button that went down in this frame, as its player reads it.
    for (engine::PlayerInput* player : engine::PlayerInput::All()) {
        engine::InputActionMap* map = player->CurrentActionMap();
        if (!map)
            continue;
        for (const engine::InputAction& action : map->actions) {
            if (action.type != engine::InputActionType::Button || !action.WasPressedThisFrame())
                continue;
            const int index = action.BindingIndex(player->CurrentControlScheme());
            if (index < 0)
                continue;
            const engine::InputBinding& binding = action.bindings[static_cast<std::size_t>(index)];
            lastInput = binding.DisplayString(action.ActiveDevice()) + " / " + binding.path;
            return;
        }
    }
}

void PlayerControllerUtility::Draw() {
    if (!overlay || !text)
        return;
    const engine::Vector2 screen = engine::Screen::Size();
    const int players = static_cast<int>(engine::PlayerInput::All().size());
    const auto box = text->GetTransform().Parent()->Object().GetComponent<engine::RectTransform>();
    box->SetAnchors(engine::Vector2(0), engine::Vector2(0));
    box->SetPivot(engine::Vector2(0));
    box->SetAnchoredPosition({0, screen.y / 2 - static_cast<float>(fontSize) - 2});
    box->SetSizeDelta({screen.x / 2, static_cast<float>((2 * players + 2) * fontSize)});
    text->SetText(Lines());
}

void PlayerControllerUtility::OnFrame() {
    if (!overlay)
        return;
    NoteButtons();
    Draw();
}

void PlayerControllerUtility::Describe(engine::TypeBuilder<PlayerControllerUtility>& type) {
    type.Base<engine::Component>();
    type.Field("fontSize", &PlayerControllerUtility::fontSize);
    type.Field("inputs", &PlayerControllerUtility::inputs);
    type.Command("Toggle", &PlayerControllerUtility::Toggle);
}

} // namespace Velmoran
