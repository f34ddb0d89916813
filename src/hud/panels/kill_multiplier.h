#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "framework/config/config_node.h"

#include <memory>
#include <queue>
#include <string>
#include <utility>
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

class CarCollection;

/// What each tier of a kill streak is worth: the seconds left for the next killing blow, the deathmatch score it
/// adds and the text that announces it. Tier 0 is the second kill in a row's level 1.
class KillMultiplierConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_killMultiplierConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The loaded node; a default one when the configuration has none.
    static std::shared_ptr<KillMultiplierConfig> Config();
    /// Beyond the configured tiers, the last one's.
    static int GetScoreReward(int tier);
    static float GetCoolDownTimer(int level);
    static std::string GetText(int tier);

    std::vector<float> multiplierCoolDownTime{4, 4, 4, 4, 4}; ///< s
    std::vector<int> multiplierRewards{0, 0, 0, 0, 0};
    std::vector<std::string> killMultiplierText;

    static void Describe(engine::TypeBuilder<KillMultiplierConfig>& type);
};

/// The tier of a "KillMultiplier1".."KillMultiplier5" collection: 0 to 4, and 0 with an error for a bad name.
int KillMultiplierTier(const std::string& collectionID);

/// The local player's kill streaks in a deathmatch: each new level adds its score and shows a big banner with the
/// tier's skull, colour and text, a burst of kill sounds and, when announcements are on, a spoken call.
class KillMultiplierUI : public engine::Component {
public:
    /// The stored switch of the spoken announcements.
    static bool KillAnnoucementsEnabled();
    /// The same switch through the property kept from its first look-up.
    static bool GetKillAnnoucement();
    static void SetKillAnnouncements(bool value);

    bool IsVisible() const { return isVisible; }
    std::size_t Queued() const { return showQueue.size(); }

    /// One skull sprite id per tier.
    std::vector<std::string> skulls;
    engine::Ref<engine::Image> skullImage, frame;
    engine::Ref<Velmoran::Effects::Effect> effect;
    engine::Ref<Velmoran::UI::Label> scoreLabel, killText;
    float soundSpacing = 0.15f; ///< s between two kill sounds

    static void Describe(engine::TypeBuilder<KillMultiplierUI>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void Init();
    void OnCarCollected(const std::string& id, CarCollection& collection, int amount);
    void ShowBig(int tier, int score);
    void OnPlayFinished();
    engine::Routine KillSounds(int level);
    static std::shared_ptr<Velmoran::SmartProperty<bool>> Announcements();

    std::vector<engine::Color> colors;
    std::queue<std::pair<int, int>> showQueue;
    bool active = false;
    bool isVisible = false;
};

/// The same banner in small on another player's row, without score or sound.
class PlayerEntryKillMultiplier : public engine::Component {
public:
    void Show(int tier);
    void ShowRaw(const std::string& collectionID) { Show(KillMultiplierTier(collectionID)); }

    std::vector<std::string> skulls;
    engine::Ref<engine::Image> skullImage, frame;
    engine::Ref<Velmoran::Effects::Effect> effect;
    engine::Ref<Velmoran::UI::Label> killText;

    static void Describe(engine::TypeBuilder<PlayerEntryKillMultiplier>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void ShowBig(int tier);
    void OnPlayFinished();

    std::vector<engine::Color> colors;
    std::queue<int> showQueue;
    bool isVisible = false;
};

/// The banner of a mega slam, played as its slow-motion scene starts.
class MegaSlamInfo : public engine::Component {
public:
    static engine::Ref<MegaSlamInfo> Instance() { return instance; }
    void Show();
    bool IsVisible() const { return isVisible; }

    engine::Ref<Velmoran::Effects::Effect> effect, effect2;

    static void Describe(engine::TypeBuilder<MegaSlamInfo>& type);

private:
    void OnStart() override;
    void OnDestroy() override;

    static inline engine::Ref<MegaSlamInfo> instance;
    bool isVisible = false;
};

} // namespace holdvane
