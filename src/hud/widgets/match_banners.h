#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <memory>
#include <queue>
#include <vector>

namespace engine {
class Image;
}
namespace Velmoran {
template <class T>
class SmartProperty;
}
namespace Velmoran::UI {
class Label;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class Drivetrain;
class MultiplayerCarControllerVoxel;
class PlayerEntity;
class PowerUp;

/// The banner that announces each power-up the local player's car receives, one after the other.
class PowerUpInfo : public engine::Component {
public:
    static engine::Ref<PowerUpInfo> Instance() { return instance; }
    void ShowPowerUp(std::shared_ptr<PowerUp> powerUp);
    bool IsVisible() const { return isVisible; }
    std::size_t Queued() const { return showQueue.size(); }

    engine::Ref<engine::Image> icon, frame;
    engine::Ref<Velmoran::Effects::Effect> effect;
    engine::Ref<Velmoran::UI::Label> text;

    static void Describe(engine::TypeBuilder<PowerUpInfo>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    /// False when the power-up has nothing to show.
    bool Show(const PowerUp& powerUp);
    void ShowNext();
    void Clear() { showQueue = {}; }

    static inline engine::Ref<PowerUpInfo> instance;
    std::queue<std::shared_ptr<PowerUp>> showQueue;
    bool isVisible = false;
};

/// The banner played when the local player's car is wrecked.
class WreckedInfo : public engine::Component {
public:
    static engine::Ref<WreckedInfo> Instance() { return instance; }
    void Show();
    bool IsVisible() const { return isVisible; }

    std::vector<engine::Ref<Velmoran::Effects::Effect>> effects;

    static void Describe(engine::TypeBuilder<WreckedInfo>& type);

private:
    void OnStart() override;
    void OnDestroy() override;

    static inline engine::Ref<WreckedInfo> instance;
    bool isVisible = false;
};

/// The local player's speed, engine-speed gauge and gear, in miles or kilometres an hour as the player chose.
class Speedometer : public engine::Component {
public:
    /// The number shown for a speed of `metresPerSecond`.
    static int SpeedText(float metresPerSecond, bool mph);
    void SetDrivetrain(engine::Ref<Drivetrain> value) { drivetrain = std::move(value); }

    engine::Ref<engine::Image> speedometer;
    engine::Ref<Velmoran::UI::Label> speedValueLabel, gearLabel;
    bool useWheelVelo = false;

    static void Describe(engine::TypeBuilder<Speedometer>& type);

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                       engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void TakeLocalCar();
    void UpdateFactor();

    engine::Ref<Drivetrain> drivetrain;
    std::shared_ptr<Velmoran::SmartProperty<bool>> property;
    float factor = 2;
    int currentGear = -1;
};

} // namespace holdvane
