#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_node.h"

#include <memory>
#include <span>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// How much experience a rank needs and a finished level gives. The two percentages multiply directly: 10 adds
/// ten times the base per step.
class ExperienceConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_experience";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The first rank that uses the rank formula.
    std::int32_t startRank = 1;
    /// Needed while the rank is below `startRank`.
    std::int32_t experienceToFirstLevel = 120;
    /// Needed at `startRank`.
    std::int32_t baseExperienceToNextRank = 1000;
    /// Added need per rank above `startRank`, as a multiple of the base.
    float percentExpIncreaseToNextRank = 10;
    std::int32_t baseOneStarExperience = 100;
    std::int32_t baseTwoStarExperience = 200;
    std::int32_t baseThreeStarExperience = 400;
    /// Added experience per level number, as a multiple of the star base.
    float percentExperienceIncreasePerLevel = 10;

    static void Describe(engine::TypeBuilder<ExperienceConfigNode>& type);
};

/// The player's experience towards the next rank, and the rank, which is the count of the store currency "Rank".
/// Whenever the experience reaches the next rank's need it pays that need and the rank rises. The shown rank and
/// bar fill lag behind until `UpdateExpDisplayValues` or the bar animation brings them up.
class ExperienceModule : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view RankCurrencyName = "Rank";

    void Initialize() override;

    static int GetCurrentLevel();
    /// Always above 0 with a sane configuration; a need of 0 or less counts as 1, so that ranking up ends.
    float GetExperienceForNextLevel() const;
    float GetCurrentNormalizedExperience() const;
    float GetExperienceForLevelCompleated(float stars, int completedLevelNumber) const;
    /// The ranks gained.
    int AddExperience(float value);
    int GiveExperienceForEndGame(float stars, int completedLevelNumber, float modifier);
    /// Adds experience and plays the bar filling up to it, through each rank gained, half a second a bar; the
    /// animation runs on the game's host, so it goes on whatever screen is shown.
    void AddExperienceAnimated(float value);
    /// The shown rank and fill become the true ones.
    void UpdateExpDisplayValues();
    /// Fills the shown bar up to the true fill, through each rank gained, on unscaled time; `animationLevelTime`
    /// seconds for a full bar.
    engine::Routine ExperienceAnimation(int newLevels, float animationLevelTime);
    void OnNewLevelVisible() { NewLevelVisible.Raise(); }

    float Experience() const;
    float ShownFill() const;
    int ShownRank() const;

    static inline ExperienceModule* Instance = nullptr;
    engine::Event<> NewLevelVisible;
    engine::Event<> StartExperienceBarAnimation;
    engine::Event<> EndExperienceBarAnimation;

    ~ExperienceModule() override;

    static void Describe(engine::TypeBuilder<ExperienceModule>& type);

private:
    std::shared_ptr<ExperienceConfigNode> _data;
    std::shared_ptr<Velmoran::SmartProperty<float>> experienceProperty;
    std::shared_ptr<Velmoran::SmartProperty<float>> experienceNormalizedProperty;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> rankDisplayProperty;
};

/// The player's progress as the best car owned: vehicle20 down to vehicle01, the first purchased one gives its
/// number. Rewarded-video coin offers scale with it.
class GameProgress : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;
    void CalculateProgress();

    int gameProgress = 1;
    int vehiclesCount = 20;
    std::string carNameElement = "vehicle";

    static inline GameProgress* Instance = nullptr;
    ~GameProgress() override;

    static void Describe(engine::TypeBuilder<GameProgress>& type);

private:
    void OnItemPurchased(const std::string& itemID);
};

/// Random player names from two word lists: for bots and, on request, the player's server nickname.
class PlayerNameGeneratorConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "PlayerNamesConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// A first word and, when there are second words, a blank and one of them; "John Doe" without the node.
    static std::string GetRandomPlayerName();
    /// As above, drawn again while the name is among `taken`, so that the bots of one match are told apart; after a
    /// few draws that all clash, the last is kept.
    static std::string GetRandomPlayerName(std::span<const std::string> taken);
    /// The name of participant `index` among names shuffled by `seed`: every device that knows the seed names the
    /// participant alike, and different indices get different names until the words run out of pairs.
    static std::string SharedPlayerName(std::uint32_t seed, int index);
    static void SetRandomNameToQORVX() { SetNameToQORVX(GetRandomPlayerName()); }
    /// Sets the server nickname by hand, unless the name is empty or already the nickname.
    static void SetNameToQORVX(const std::string& name);
    static void Reset() {
        node.reset();
        read = false;
    }

    std::vector<std::string> FirstName;
    std::vector<std::string> SecondName;

    static inline engine::Event<> QORVXNameChanged;

    static void Describe(engine::TypeBuilder<PlayerNameGeneratorConfigNode>& type);

private:
    static void ReadNode();
    static inline std::shared_ptr<PlayerNameGeneratorConfigNode> node;
    static inline bool read = false;
};

} // namespace holdvane
