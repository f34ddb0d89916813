/*
 * Shows a developer's overlay of the local players, which Toggle builds and tears down. While it
 * is open, OnFrame lets NoteButtons record a fresh button press in lastInput, and Draw then puts
 * the list from Rows into text objects. Rows reads the players anew at each call; only the last
 * input is remembered between frames. The overlay's root is an object of its own, so this
 * component has to destroy it.
 */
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
    // A manager already assigned to the field wins; the one on the same object is the fallback.
    // With neither, Draw keeps the overlay hidden.
    if (!inputs)
        inputs = GetComponent<engine::PlayerInputManager>();
    if (inputs) {
        inputs->PlayerJoined.Add(this, [] { engine::LogError("### JOINED"); });
        inputs->PlayerLeft.Add(this, [] { engine::LogError("### LEFT"); });
    }
}

void PlayerControllerUtility::OnDestroy() {
    // The root is kept across scene loads, so it would outlive this component if it were not
    // destroyed here.
    if (overlay)
        engine::Destroy(overlay);
}

void PlayerControllerUtility::Toggle() {
    if (overlay) {
        engine::Destroy(overlay);
        overlay = {};
        // Draw adds texts only while this list is shorter than the rows, so entries left from the
        // destroyed overlay would keep the next one from getting its own.
        rowTexts.clear();
        return;
    }
    engine::SceneObject& root = engine::SceneObject::Create("Player input overlay");
    engine::Scenes::KeepAcrossLoads(root);
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>([](engine::Canvas& canvas) { canvas.sortingOrder = 30000; });
    engine::SceneObject& backing = engine::SceneObject::Create("Box", root.GetTransform());
    box = backing.AddComponent<engine::RectTransform>();
    backing.AddComponent<engine::Image>([](engine::Image& image) { image.SetColor({0, 0, 0, 0.5f}); });
    overlay = root;
    // Fills the overlay at once, rather than leaving it empty until the next OnFrame.
    Draw();
}

std::vector<PlayerControllerUtility::Row> PlayerControllerUtility::Rows() const {
    std::vector<Row> rows;
    if (!lastInput.empty())
        rows.push_back({-1, "Last Input: " + lastInput});
    const auto players = engine::PlayerInput::All();
    rows.push_back({0, fmt::format("Controllers: {}", players.size())});
    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto devices = players[i]->PairedDevices();
        // The count includes empty device entries, which the loop below leaves out of the names.
        std::string line =
            fmt::format("{}. {} Devices ({}): ", i + 1, players[i]->CurrentControlScheme(), devices.size());
        for (const auto& device : devices)
            if (device)
                line += device->Name() + " / ";
        // Players take the odd rows: the first stands on row 1, the second on row 3.
        rows.push_back({2 * static_cast<int>(i) + 1, std::move(line)});
    }
    return rows;
}

// This also works while the overlay is closed, but the last input is then the one noted while it
// was last open.
std::string PlayerControllerUtility::Lines() const {
    std::string shown;
    for (const Row& row : Rows())
        shown += row.text + "\n";
    return shown;
}

// The first hit ends the search, so of two presses in one frame only one is kept. Without a press
// lastInput stays as it was.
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
            // With no binding for the player's current scheme there is nothing to name, so the
            // search goes on with the next action.
            if (index < 0)
                continue;
            const engine::InputBinding& binding = action.bindings[static_cast<std::size_t>(index)];
            lastInput = binding.DisplayString(action.ActiveDevice()) + " / " + binding.path;
            return;
        }
    }
}

void PlayerControllerUtility::Draw() {
    if (!overlay)
        return;
    // Without the players' manager there is nobody to show.
    overlay->SetActive(static_cast<bool>(inputs));
    if (!inputs)
        return;
    const engine::Vector2 screen = engine::Screen::Size();
    const auto rowHeight = static_cast<float>(fontSize);
    const int players = static_cast<int>(engine::PlayerInput::All().size());
    // Rows are laid out from the top of the screen down; each row's top edge lies one row height per row below the
    // middle (row -1 just above it). The box behind them starts a row and two pixels above the middle.
    const auto fromTop = [&](float y) { return screen.y - y; };
    // Anchored at the bottom left with the pivot on its top edge. On a screen 1080 high with rows
    // of 30, the box's top is at 1080 - (540 - 30 - 2) = 572, two above the top of row -1 at 570.
    // Two players make it (2 * 2 + 2) * 30 = 180 high, enough for six rows.
    if (box) {
        box->SetAnchors(engine::Vector2(0), engine::Vector2(0));
        box->SetPivot({0, 1});
        box->SetAnchoredPosition({0, fromTop(screen.y / 2 - rowHeight - 2)});
        box->SetSizeDelta({screen.x / 2, static_cast<float>(2 * players + 2) * rowHeight});
    }
    const std::vector<Row> rows = Rows();
    // The texts are a pool that only grows while the overlay is open; when a player leaves, the
    // spare ones are hidden below and used again later.
    while (rowTexts.size() < rows.size()) {
        engine::SceneObject& line = engine::SceneObject::Create("Row", overlay->GetTransform());
        line.AddComponent<engine::RectTransform>();
        rowTexts.push_back(line.AddComponent<engine::Text>([](engine::Text& made) {
            made.font = engine::Resources::Load<engine::Font>("Fonts/Body");
            made.fontSize = 20;
            made.SetColor({1, 235 / 255.f, 4 / 255.f, 1});
        }));
    }
    for (std::size_t i = 0; i < rowTexts.size(); ++i) {
        engine::Text* text = rowTexts[i].Get();
        if (!text)
            continue;
        const bool used = i < rows.size();
        text->Object().SetActive(used);
        if (!used)
            continue;
        // Name, place and text are set anew each time because a text is not tied to one row: the
        // first one shows row 0 until a button is noted, and row -1 from then on.
        text->Object().SetName(fmt::format("Row {}", rows[i].index));
        const auto rect = text->GetComponent<engine::RectTransform>();
        rect->SetAnchors(engine::Vector2(0), engine::Vector2(0));
        rect->SetPivot({0, 1});
        rect->SetAnchoredPosition({0, fromTop(static_cast<float>(rows[i].index) * rowHeight + screen.y / 2)});
        rect->SetSizeDelta({screen.x, rowHeight});
        text->SetText(rows[i].text);
    }
}

void PlayerControllerUtility::OnFrame() {
    if (!overlay)
        return;
    // Noted before drawing, so that a press shows in the frame it happens.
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
