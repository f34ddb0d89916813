/*
 * Runs the power-up banner, the wreck banner and the speedometer. The power-up banner shows one
 * item at a time: ShowPowerUp queues what arrives while one is visible, and the end of the effect
 * calls ShowNext to take the following one. The wreck banner has no queue and ignores calls while
 * it is playing. The speedometer finds its drivetrain through events and reads it each frame.
 * Event subscriptions made in OnStart are taken back in OnDestroy.
 */
#include "hud/widgets/match_banners.h"

#include "app/persistence/sprite_handler.h"
#include "app/widgets/speed_unit_settings.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/util/smart_property.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "ui/controls/label.h"
#include "vehicle/drivetrain/drivetrain.h"

#include <cmath>

namespace holdvane {

namespace {

constexpr float MilesPerHour = 1.2430081f; ///< what the gauge shows per m/s in miles an hour
constexpr float KilometresPerHour = 2.0f;  ///< the same in kilometres an hour
constexpr float GaugeRate = 0.1f;          ///< share of the gap the engine gauge closes per frame

} // namespace

// Power-ups --------------------------------------------------------------------------------------------------------

void PowerUpInfo::OnStart() {
    instance = *this;
    if (effect)
        effect->PlayFinished.Add(this, &PowerUpInfo::ShowNext);
    if (const auto manager = GameManager::Instance()) {
        // Clear drops what is waiting but leaves the banner on screen to finish. Its end then
        // finds an empty queue and marks the banner hidden.
        manager->LevelLoaded.Add(this, &PowerUpInfo::Clear);
        manager->GameRestart.Add(this, &PowerUpInfo::Clear);
    }
}

void PowerUpInfo::OnDestroy() {
    if (effect)
        effect->PlayFinished.RemoveAll(this);
    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
    }
    // Another banner may have registered itself since, and its entry must survive this one's end.
    if (instance.Get() == this)
        instance = {};
}

void PowerUpInfo::ShowPowerUp(std::shared_ptr<PowerUp> powerUp) {
    if (!powerUp)
        return;
    if (isVisible)
        showQueue.push(std::move(powerUp));
    else
        Show(*powerUp);
}

bool PowerUpInfo::Show(const PowerUp& powerUp) {
    const auto& data = powerUp.data;
    // The refusals come before any change, so a false result leaves the picture and isVisible as
    // they were and ShowNext can go on to the next entry.
    if (!data || data->displayTextLocale.empty())
        return false;
    // The icon the power-up shows everywhere else, found as the HUD finds it.
    auto sprite = PowerUpDataHandler::GetIcon(*data);
    if (!sprite)
        return false;
    // Set before Play, so that an effect that finishes at once can still clear it through
    // ShowNext.
    isVisible = true;
    if (icon)
        icon->SetSprite(std::move(sprite));
    if (frame) {
        // The border colour is darkened to 85 percent, so a channel of 1 becomes 0.85. The alpha
        // is fixed and does not follow the data's own.
        const engine::Color border = data->borderColor;
        frame->SetColor({border.r * 0.85f, border.g * 0.85f, border.b * 0.85f, 0.85f});
    }
    if (text)
        text->SetText(data->displayTextLocale);
    if (effect)
        effect->Play();
    else
        isVisible = false;
    return true;
}

void PowerUpInfo::ShowNext() {
    isVisible = false;
    // A power-up with nothing to show is passed over, so that it holds up none behind it.
    while (!showQueue.empty()) {
        // The pointer is copied before the pop, which would otherwise release the power-up before
        // it is shown.
        const auto next = showQueue.front();
        showQueue.pop();
        if (next && Show(*next))
            return;
    }
}

void PowerUpInfo::Describe(engine::TypeBuilder<PowerUpInfo>& type) {
    type.Base<engine::Component>();
    type.Field("icon", &PowerUpInfo::icon);
    type.Field("frame", &PowerUpInfo::frame);
    type.Field("effect", &PowerUpInfo::effect);
    type.Field("text", &PowerUpInfo::text);
}

// Wrecked ----------------------------------------------------------------------------------------------------------

void WreckedInfo::OnStart() {
    instance = *this;
    // The first effect is the clock for the whole banner: its end lets Show play again, whatever
    // the others are doing.
    if (!effects.empty() && effects.front())
        effects.front()->PlayFinished.Add(this, [this] { isVisible = false; });
    isVisible = false;
}

void WreckedInfo::OnDestroy() {
    if (!effects.empty() && effects.front())
        effects.front()->PlayFinished.RemoveAll(this);
    if (instance.Get() == this)
        instance = {};
}

void WreckedInfo::Show() {
    // A second wreck during the banner neither restarts nor queues it.
    if (isVisible)
        return;
    isVisible = true;
    for (const auto& effect : effects)
        if (effect)
            effect->Play();
}

void WreckedInfo::Describe(engine::TypeBuilder<WreckedInfo>& type) {
    type.Base<engine::Component>();
    type.Field("effects", &WreckedInfo::effects);
    type.Command("Show", &WreckedInfo::Show);
}

// Speedometer ------------------------------------------------------------------------------------------------------

int Speedometer::SpeedText(float metresPerSecond, bool mph) {
    // The sign is dropped, so reversing reads as a positive speed, and the fraction is cut off:
    // 9.9 at a factor of 2 gives 19, not 20.
    return static_cast<int>(std::fabs(metresPerSecond) * (mph ? MilesPerHour : KilometresPerHour));
}

void Speedometer::OnStart() {
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &Speedometer::OnCarAssigned);
    // Without the data service the property stays null, and UpdateFactor then falls back to miles.
    if (Velmoran::Core::Data) {
        property = SpeedUnitSettings::Property();
        if (property)
            property->ValueChanged.Add(this, [this](bool) { UpdateFactor(); });
    }
    UpdateFactor();
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.Add(this, &Speedometer::TakeLocalCar);
    // A car assigned before this point raised its event unheard, so it is looked up directly.
    TakeLocalCar();
}

void Speedometer::OnDestroy() {
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    if (property)
        property->ValueChanged.RemoveAll(this);
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.RemoveAll(this);
}

void Speedometer::UpdateFactor() {
    // The condition covers both parts of the "or": a missing property or a true value means miles,
    // and a stored false means kilometres.
    factor = !property || property->Value() ? MilesPerHour : KilometresPerHour;
}

void Speedometer::TakeLocalCar() {
    // When there is no local car, the drivetrain taken earlier stays in place.
    if (const auto car = MultiplayerInitVoxel::GetLocalCar())
        drivetrain = car->GetComponent<Drivetrain>();
}

void Speedometer::OnCarAssigned(PlayerEntity&, engine::Ref<MultiplayerCarControllerVoxel>,
                                engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    // The event carries whichever car was assigned, so one that is not the local player's is
    // ignored here.
    if (newCar && newCar == MultiplayerInitVoxel::GetCurrentLocalCar())
        drivetrain = newCar->GetComponent<Drivetrain>();
}

void Speedometer::OnFrame() {
    if (!drivetrain)
        return;
    const float v = useWheelVelo ? drivetrain->wheelTireVelo : drivetrain->velo;
    if (speedValueLabel)
        speedValueLabel->SetTextDirectly(std::to_string(static_cast<int>(std::fabs(v) * factor)));
    if (speedometer && drivetrain->maxRPM > 0)
        speedometer->SetFillAmount(speedometer->FillAmount() +
                                   (drivetrain->rpm / drivetrain->maxRPM - speedometer->FillAmount()) * GaugeRate);
    // The label is written when the gear changes. currentGear starts at -1, so gears from 0 up are
    // written on first sight. Without a label the gear is not recorded, so one set later is still
    // filled. This return ends the frame's work, so steps that must run each frame belong above
    // it.
    if (drivetrain->gear == currentGear || !gearLabel)
        return;
    currentGear = drivetrain->gear;
    gearLabel->SetColor(currentGear == 0 ? engine::Color(1, 0, 0, 1) : engine::Color::white);
    // Gear 0 is reverse and 1 is neutral, so forward gears are shown one lower: 2 reads "1".
    gearLabel->SetTextDirectly(currentGear == 0 ? "R" : currentGear == 1 ? "N" : std::to_string(currentGear - 1));
}

void Speedometer::Describe(engine::TypeBuilder<Speedometer>& type) {
    type.Base<engine::Component>();
    type.Field("speedometer", &Speedometer::speedometer);
    type.Field("speedValueLabel", &Speedometer::speedValueLabel);
    type.Field("gearLabel", &Speedometer::gearLabel);
    type.Field("useWheelVelo", &Speedometer::useWheelVelo);
}

} // namespace holdvane
