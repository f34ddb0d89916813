#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Sprite;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane::VoxelLevel {

/// One level's button on a page of the world frame: its number, its best result in per cent with the medal colour
/// and marks, and the group's crate until the level is done in full. Pressing it plays the level as a challenge.
class WorldLevelButton : public engine::Component {
public:
    /// Medal tier of a best result: 0 below a quarter, then one more for each quarter reached.
    static int Tier(float progress);

    void Unlock(bool value);
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    void PrepareVisuals(float progress);
    void ColorButton(engine::Color color);
    /// Launches the level as a single-player challenge.
    void LoadLevel();
    void Show() { Unlock(true); }
    void UnlockCurrentGroup();
    static void PauseDrop();
    /// The best result shown, 0..1.
    float Shown() const { return shownProgress; }

    engine::Ref<engine::CanvasGroup> dimGroup;
    engine::Ref<Velmoran::UI::Label> LevelNameLabel;
    engine::Ref<engine::Image> progress;
    engine::Ref<Velmoran::UI::Label> percent;
    engine::Ref<engine::Button> button;
    std::string levelGroup;
    std::string levelName;
    std::shared_ptr<engine::Sprite> collected;
    engine::Color regularColor{1, 1, 1, 1};
    engine::Color lockedColor{0.3f, 0.3f, 0.3f, 1};
    engine::Ref<engine::Image> levelBackground;
    engine::Color levelBackgroundUnlockedColor{1, 1, 1, 1};
    engine::Color levelBackgroundLockedColor{0.3f, 0.3f, 0.3f, 1};
    /// Entries 0 to 2: the medal marks; entry 3: the crate, or the completion mark.
    std::vector<engine::Ref<engine::Image>> visuals;
    std::string GroupName;

    static void Describe(engine::TypeBuilder<WorldLevelButton>& type);

private:
    bool interactable = true;
    float shownProgress = 0;
};

} // namespace holdvane::VoxelLevel
