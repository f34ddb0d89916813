/*
 * Fills HUD labels from the match settings and fits an element to the screen's shape. The two
 * label components listen for a change, look up the label on their own object and hand it to a
 * static Apply, which chooses between a localized key and literal text. The scale component works
 * once, when it is created.
 */
#include "hud/widgets/hud_labels.h"

#include "engine/canvas/screen.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_groups.h"
#include "ui/controls/label.h"

#include <charconv>
#include <cmath>

namespace holdvane {

void SetGameModeName::Apply(Velmoran::UI::Label& label, const std::string& groupID) {
    if (const auto group = LevelGroups::GetItem(groupID))
        label.SetText(group->levelGroupNameLocaleKey);
    else
        label.SetTextDirectly(groupID);
}

void SetGameModeName::OnStart() {
    GameplaySettings::LevelGroup.ValueChanged.Add(this, &SetGameModeName::OnGroupChanged);
    // The event reports later changes, so the group already chosen is applied by hand.
    OnGroupChanged(GameplaySettings::LevelGroup.Value());
}

void SetGameModeName::OnDestroy() {
    GameplaySettings::LevelGroup.ValueChanged.RemoveAll(this);
}

void SetGameModeName::OnGroupChanged(std::string groupID) {
    if (const auto label = GetComponent<Velmoran::UI::Label>())
        Apply(*label, groupID);
}

void SetGameModeName::Describe(engine::TypeBuilder<SetGameModeName>& type) {
    type.Name("Holdvane.UI.SetGameModeName");
    type.Base<engine::Component>();
}

void SetLevelName::Apply(Velmoran::UI::Label& label, const std::string& levelName) {
    const std::string number = GameplaySettings::LevelNameWithout(levelName);
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole remainder must be a number: "7" shows 7 and "07" also shows 7, but "7b" stops
    // before the end and goes to the localized name. So does a number too large for an int.
    if (!number.empty() && error == std::errc() && end == number.data() + number.size())
        label.SetTextDirectly(std::to_string(value));
    else
        label.SetText(levelName);
}

void SetLevelName::OnStart() {
    if (const auto match = GameManager::Instance())
        match->LevelLoaded.Add(this, &SetLevelName::OnLevelLoaded);
}

void SetLevelName::OnDestroy() {
    if (const auto match = GameManager::Instance())
        match->LevelLoaded.RemoveAll(this);
}

void SetLevelName::OnLevelLoaded() {
    if (const auto label = GetComponent<Velmoran::UI::Label>())
        Apply(*label, GameplaySettings::LevelName.Value());
}

void SetLevelName::Describe(engine::TypeBuilder<SetLevelName>& type) {
    type.Name("Holdvane.UI.SetLevelName");
    type.Base<engine::Component>();
}

void SetScaleOnAspect::ApplyFor(float aspect) {
    // A negative scale mirrors the element sideways without turning it upside down: -0.55 gives
    // -0.55, 0.55, 0.55. A 4:3 screen (1.33) is scaled, 16:9 (1.78) is left alone.
    if (aspect < 1.7f)
        GetTransform().SetLocalScale({scale, std::fabs(scale), std::fabs(scale)});
}

void SetScaleOnAspect::OnCreate() {
    const engine::Vector2 size = engine::Screen::Size();
    // A screen without height has no aspect, so the scale stays as it was.
    if (size.y > 0)
        ApplyFor(size.x / size.y);
}

void SetScaleOnAspect::Describe(engine::TypeBuilder<SetScaleOnAspect>& type) {
    type.Name("Holdvane.UI.SetScaleOnAspect");
    type.Base<engine::Component>();
    type.Field("scale", &SetScaleOnAspect::scale);
}

} // namespace holdvane
