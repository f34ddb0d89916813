#pragma once

#include "framework/core/core_service.h"
#include "match/level_data.h"
#include "progression/items/items_group.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

struct DifficultyParams {
    /// Scales the time limit of every level.
    float timeMultiplier = 1;
    int freeRetriesCount = 0;
    bool infiniteRetries = false;

    static void Describe(engine::TypeBuilder<DifficultyParams>& type);
};

/// A configured difficulty; its id is what the gameplay settings store.
class Difficulty : public Velmoran::Items::Item {
public:
    std::string id;
    std::string nameLocaleKey;
    DifficultyParams parameters;

    std::string ID() const override { return id; }
    std::string DisplayNameKey() const override { return nameLocaleKey; }

    static void Describe(engine::TypeBuilder<Difficulty>& type);
};

/// The node "holdvane_difficulties".
class DifficultiesConfigNode : public Velmoran::Items::ItemsConfigNode<Difficulty> {
public:
    static constexpr std::string_view ConfigKey = "holdvane_difficulties";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<std::string> GetAllIDs() const;

    static void Describe(engine::TypeBuilder<DifficultiesConfigNode>& type);
};

/// Enters the configured difficulties into their item registry when the framework starts.
class Difficulties : public Velmoran::CoreService {
public:
    static std::shared_ptr<Difficulty> GetItem(const std::string& difficultyID);
    /// The first configured difficulty; empty without any.
    static std::string DefaultID();
    static std::vector<std::string> GetAllIDs();

    static void Describe(engine::TypeBuilder<Difficulties>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}
};

/// Turns a level's stored settings into those of the chosen difficulty.
class LevelSettingsModifierManager {
public:
    static constexpr std::string_view IapMoreTimeName = "iap_more_time";

    static LevelSettingsModifierManager& Instance();

    /// A copy whose target time is the difficulty's share of the stored one, whole seconds dropped toward zero and
    /// then raised by the bought time bonus, rounded up. The input is left as it is.
    LevelSettings ModifySettings(const LevelSettings& settings, const std::string& mode);
    /// An unknown difficulty counts as neutral (1).
    void InitMultiplier(const std::string& mode);
    /// 1, or 1 + "MORE_TIME_IAP_INCREASE" (0.5) for a player who owns the time bonus.
    float GetIAPTimeMultiplier() const;

    float ModeTimeMultiplier() const { return modeTimeMultiplier; }

private:
    float modeTimeMultiplier = 1;
};

} // namespace holdvane
