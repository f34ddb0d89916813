#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "worldmap/progress/level_config.h"

#include <optional>
#include <string>

namespace engine {
class CanvasGroup;
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
class Window;
} // namespace Velmoran::UI

namespace holdvane {
class ChallengesRectSnap;
}

namespace holdvane::VoxelLevel {

class ChallengesSettings;
class WorldGroup;

/// One page of the world frame's pager, for one level group: it is interactable only while snapped, and the
/// snapped page puts its group's locked or open look on the pager's shared background, lock and title.
class WorldLevelPage : public engine::Component {
public:
    /// By the frame as it builds the pager; `piece` may be none for a group the map has no piece of.
    void Initialize(int index, const std::string& group, engine::Ref<WorldGroup> piece);
    void Unlock(bool unlocked);
    bool Unlocked() const;
    ChallengesSettings* Settings() const { return challengesSettings; }
    std::optional<VoxelLevel::LevelGroup> LevelGroup() const;

    int Index = 0;
    engine::Ref<engine::Image> background;
    engine::Color backgroundRegularColor{1, 1, 1, 1};
    engine::Ref<engine::SceneObject> anchor;
    engine::Ref<engine::SceneObject> mapName;
    engine::Ref<Velmoran::UI::Label> requiredLabel;
    engine::Ref<ChallengesRectSnap> challengesRect;
    engine::Ref<WorldGroup> worldGroup;
    std::string groupName;
    std::string unlockValue;

    static void Describe(engine::TypeBuilder<WorldLevelPage>& type);

protected:
    void OnDestroy() override;

private:
    void ChallengesRect_Snapped(int index);
    void OnLevelGroupUnlocked(const VoxelLevel::LevelGroup& group);
    void ApplyLook(bool unlocked);

    ChallengesSettings* challengesSettings = nullptr;
};

/// One small button per level group under the pager: the snapped group's is tinted, a locked group's shows a
/// padlock, and a press pages to its group.
class MapMiniButton : public engine::Component {
public:
    void MoveToWorld();
    bool Locked() const { return locked; }
    void SetLocked(bool value);
    bool Selected() const { return selected; }

    int index = 0;
    engine::Ref<ChallengesRectSnap> rectSnap;
    engine::Ref<engine::Image> highlightImage;
    engine::Ref<engine::Image> padlock;
    engine::Color startColor{1, 1, 1, 1};
    engine::Color highlightColor{1, 235.f / 255, 4.f / 255, 1};
    engine::Color currentColor{1, 235.f / 255, 4.f / 255, 1};

    static void Describe(engine::TypeBuilder<MapMiniButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnWorldSelected(int snapped);
    void OnWorldUnlocked(const VoxelLevel::LevelGroup& unlocked);
    engine::Routine Tint(engine::Color from, engine::Color to);

    std::optional<VoxelLevel::LevelGroup> group;
    bool selected = false;
    bool locked = false;
    engine::Routine tint;
};

/// The time left of the league, in hours, minutes and seconds, counted down once a second of real time. It follows
/// its window: shown with it, and stopped while it is hidden.
class WorldDailyChallengeTimer : public engine::Component {
public:
    /// "00:00:00" below one second; whole days are dropped.
    static std::string SetTime(int seconds);
    void ShowPanel();
    void HidePanel();

    int timeRemaining = 0;
    engine::Ref<Velmoran::UI::Label> timerLabel;
    engine::Ref<Velmoran::UI::Label> worldRankLabel;
    engine::Ref<Velmoran::UI::Label> countryRankLabel;

    static void Describe(engine::TypeBuilder<WorldDailyChallengeTimer>& type);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Countdown();
    void Refresh();

    engine::Ref<Velmoran::UI::Window> window;
    bool initialized = false;
    engine::Routine countdown;
};

} // namespace holdvane::VoxelLevel
