/*
 * Registers the dashboard layout and two marker components with the reflection system, and draws a
 * drop-down list with Dear ImGui. The Describe functions pair a name with each listed enumerator
 * or member, nested records describing their own fields, so the dashboard part holds data and does
 * no drawing. The list is separate from it and keeps no selection of its own: the caller passes
 * one in and stores what comes back.
 */
#include "vehicle/visuals/dash_board.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace holdvane {

void Describe(engine::TypeBuilder<DashBoard::Docking>& type) {
    type.Value("Left", DashBoard::Docking::Left).Value("Right", DashBoard::Docking::Right);
}

void Describe(engine::TypeBuilder<DashBoard::SpeedoMeterType>& type) {
    type.Value("RigidBody", DashBoard::SpeedoMeterType::RigidBody).Value("Wheel", DashBoard::SpeedoMeterType::Wheel);
}

void Describe(engine::TypeBuilder<DashBoard::Unit>& type) {
    type.Value("Kmh", DashBoard::Unit::Kmh).Value("Mph", DashBoard::Unit::Mph);
}

void DashBoard::Gauge::Describe(engine::TypeBuilder<Gauge>& type) {
    type.Field("texture", &Gauge::texture);
    type.Field("disabled", &Gauge::disabled);
    type.Field("position", &Gauge::position);
    type.Field("docking", &Gauge::docking);
    type.Field("dimension", &Gauge::dimension);
    type.Field("needle", &Gauge::needle);
    type.Field("needleSize", &Gauge::needleSize);
    type.Field("needleAngle", &Gauge::needleAngle);
    type.Field("currentAngle", &Gauge::currentAngle);
    type.Field("factor", &Gauge::factor);
}

void DashBoard::Readout::Describe(engine::TypeBuilder<Readout>& type) {
    type.Field("style", &Readout::style);
    type.Field("position", &Readout::position);
    type.Field("docking", &Readout::docking);
}

void DashBoard::Lamp::Describe(engine::TypeBuilder<Lamp>& type) {
    type.Field("texture", &Lamp::texture);
    type.Field("position", &Lamp::position);
    type.Field("docking", &Lamp::docking);
    type.Field("dimension", &Lamp::dimension);
}

void DashBoard::Describe(engine::TypeBuilder<DashBoard>& type) {
    type.Base<engine::Component>();
    type.Field("depth", &DashBoard::depth);
    type.Field("tachometer", &DashBoard::tachometer);
    type.Field("speedometer", &DashBoard::speedometer);
    type.Field("speedoMeterType", &DashBoard::speedoMeterType);
    type.Field("digitalSpeedoUnit", &DashBoard::digitalSpeedoUnit);
    type.Field("digitalSpeedometer", &DashBoard::digitalSpeedometer);
    type.Field("gearMonitor", &DashBoard::gearMonitor);
    type.Field("clutchMonitor", &DashBoard::clutchMonitor);
    type.Field("throttleMonitor", &DashBoard::throttleMonitor);
    type.Field("brakeMonitor", &DashBoard::brakeMonitor);
    type.Field("absLamp", &DashBoard::absLamp);
    type.Field("tcsLamp", &DashBoard::tcsLamp);
    type.Field("espLamp", &DashBoard::espLamp);
}

void StartGame::Describe(engine::TypeBuilder<StartGame>& type) {
    type.Base<engine::Component>();
}

void CarDebug::Describe(engine::TypeBuilder<CarDebug>& type) {
    type.Base<engine::Component>();
}

unsigned Popup::ControlId() {
    // The hash takes no seed from the surrounding window, so the result is the same wherever it is
    // called.
    return ImHashStr("PopupList");
}

int Popup::List(int selected, const std::vector<std::string>& entries) {
    // With no entries the upper bound of the clamp below would be -1, so nothing is drawn and the
    // selection comes back unchanged.
    if (entries.empty())
        return selected;
    // Limits just the entry shown: with three entries and a selection of 7 the third is displayed,
    // yet 7 is returned until the user picks something.
    const int shown = std::clamp(selected, 0, static_cast<int>(entries.size()) - 1);
    int picked = selected;
    // Replaces the current id seed instead of adding to it, so the combo has one id in whatever
    // window it is drawn. PopID must follow whether the list is open or closed.
    ImGui::PushOverrideID(ControlId());
    if (ImGui::BeginCombo("##list", entries[static_cast<std::size_t>(shown)].c_str())) {
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            if (ImGui::Selectable(entries[static_cast<std::size_t>(i)].c_str(), i == shown))
                picked = i;
        // ImGui allows EndCombo only after a BeginCombo that returned true.
        ImGui::EndCombo();
    }
    ImGui::PopID();
    return picked;
}

} // namespace holdvane
