#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class Image;
} // namespace engine

namespace holdvane {

class PowerUp;

/// The HUD icon of an active power-up in a row of slots: it slides into its slot while fading in, shows a timer
/// fill while its power-up's time runs out, moves along when an icon before it leaves, and slides down while fading
/// out when its power-up ends. Slot i is at (`xStart` + i × `xInterval`, `yPosition`) in its parent.
class PowerUpIcon : public engine::Component {
public:
    static constexpr float yPosition = 5;
    static constexpr float xStart = -13.79f;
    static constexpr float xInterval = 6.6f;
    /// Of the slide per second of game time; a full slide takes about 1.43 s.
    static constexpr float speed = 0.7f;

    /// Slides into `positionIndex`: from the entry three slots beyond on the first show, else from where it is.
    void ShowIcon();
    void HideIcon();
    /// One slot along, towards slot 0.
    void ReadjustPosition();
    void IncreaseCount();
    void DecreaseCount();
    static engine::Vector3 SlotPosition(float index) { return {xStart + index * xInterval, yPosition, 0}; }

    engine::Ref<engine::Image> icon;
    int positionIndex = 0;
    bool stackable = false;
    int powerUpCount = 0;
    std::weak_ptr<PowerUp> timerOwner;
    engine::Ref<engine::Image> timer;
    engine::Ref<engine::CanvasGroup> canvasGroup;

    static void Describe(engine::TypeBuilder<PowerUpIcon>& type);

protected:
    void OnCreate() override;

private:
    engine::Routine SetToPosition(bool reset);
    engine::Routine FadeOut();
    void StopBoth();

    engine::Routine positionInstance, fadeInstance;
    /// Set once a slide or fade has started; the first show of an icon's life starts at the entry.
    bool everMoved = false;
};

/// The icons of power-ups that act on the whole match, one per power-up id from a list of prepared icons, in a row.
class GlobalPowerUpsPanel : public engine::Component {
public:
    struct IconObject {
        std::string ID;
        engine::Ref<PowerUpIcon> icon;
        static void Describe(engine::TypeBuilder<IconObject>& type);
    };

    engine::Ref<PowerUpIcon> GetPowerUpIcon(std::string_view id) const;
    void SetIcon(const std::string& key, bool active, engine::Ref<PowerUpIcon> icon);
    /// How many icons are shown, for tests and tools.
    int ShownCount() const { return static_cast<int>(activeIcons.size()); }

    std::vector<IconObject> powerUpIconObjects;

    static void Describe(engine::TypeBuilder<GlobalPowerUpsPanel>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnPowerUp(int key, std::shared_ptr<PowerUp> powerUp, bool active);

    std::vector<engine::Ref<PowerUpIcon>> activeIcons;
};

} // namespace holdvane
