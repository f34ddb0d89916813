/*
 * Draws an ImGui panel through a handler that sits on the tool overlay between OnEnable and
 * OnDisable. Both buttons and the reflected commands end in Step, which checks the match state,
 * changes the level through GarageUpgrades and then restarts the match. The car is read from the
 * gameplay settings at each call, so the text and the step follow the current choice.
 */
#include "garage/widgets/garage_upgrades_test.h"

#include "engine/canvas/tool_overlay.h"
#include "engine/reflect/type_builder.h"
#include "garage/cars/garage_config.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"

#include <fmt/format.h>
#include <imgui.h>

namespace holdvane {

std::string GarageUpgradesTest::LevelText() {
    const std::string& car = GameplaySettings::VehicleType.Value();
    const GarageVehicleSerializableParameters& record =
        GarageConfigDataManager::Instance().Config().GetSerializableParameters(car);
    return fmt::format("{}: {}/{}", car, record.upgradeLevel, record.maxUpgradeLevel);
}

// The state is tested before anything changes, so a refused call leaves the upgrade level as it
// was, and the restart comes only after the level did change.
bool GarageUpgradesTest::Step(bool up) {
    const engine::Ref<GameManager> match = GameManager::Instance();
    if (!match || (match->State() != GameState::StartLights && match->State() != GameState::Playing))
        return false;
    const std::string& car = GameplaySettings::VehicleType.Value();
    if (!(up ? GarageUpgrades::UpgradeVehicle(car) : GarageUpgrades::DowngradeVehicle(car)))
        return false;
    match->RestartLevel();
    return true;
}

bool GarageUpgradesTest::Downgrade() {
    return Step(false);
}

bool GarageUpgradesTest::Upgrade() {
    return Step(true);
}

void GarageUpgradesTest::OnEnable() {
    // The handler holds a bare this pointer, so it must be gone before the component is; adding it
    // under this as key lets OnDisable remove it.
    engine::ToolOverlay::Get().Drawing.Add(this, [this] { Draw(); });
}

void GarageUpgradesTest::OnDisable() {
    engine::ToolOverlay::Get().Drawing.RemoveAll(this);
}

void GarageUpgradesTest::Draw() {
    // The label over the two buttons, in the upper part of the screen right of its middle.
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const float w = screen.x;
    const float h = screen.y;
    // Everything is a share of the screen: on 1000 x 500 the window starts at x 600 and is 200 x
    // 100, with a 50 high text row over two buttons of 100 x 50.
    ImGui::SetNextWindowPos({0.6f * w, 0});
    ImGui::SetNextWindowSize({0.2f * w, 0.2f * h});
    // Without padding, cursor position 0 is the window's edge and the two buttons fill its width
    // exactly.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("##GarageUpgradesTest", nullptr, flags)) {
        const std::string text = LevelText();
        const ImVec2 size = ImGui::CalcTextSize(text.c_str());
        // Centres the text vertically in its row: a row of 50 and text 14 high give (50 - 14) *
        // 0.5 = 18.
        ImGui::SetCursorPos({0, (0.1f * h - size.y) * 0.5f});
        ImGui::TextUnformatted(text.c_str());
        ImGui::SetCursorPos({0, 0.1f * h});
        if (ImGui::Button("-", {0.1f * w, 0.1f * h}))
            Downgrade();
        ImGui::SetCursorPos({0.1f * w, 0.1f * h});
        if (ImGui::Button("+", {0.1f * w, 0.1f * h}))
            Upgrade();
    }
    // ImGui wants End after each Begin, even one that returned false, so it stays outside the if;
    // the pop balances the padding push.
    ImGui::End();
    ImGui::PopStyleVar();
}

void GarageUpgradesTest::Describe(engine::TypeBuilder<GarageUpgradesTest>& type) {
    type.Base<engine::Component>();
    type.Command("LevelText", &GarageUpgradesTest::LevelText);
    type.Command("Downgrade", &GarageUpgradesTest::Downgrade);
    type.Command("Upgrade", &GarageUpgradesTest::Upgrade);
}

} // namespace holdvane
