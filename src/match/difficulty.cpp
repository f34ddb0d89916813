/*
 * Loads the configured difficulties into a shared item registry at framework start and works out a
 * level's target time for the chosen one. OnInitialize fills ItemsGroup<Difficulty>, which the
 * static lookups of Difficulties then query, so it has to run before they can find what the
 * configuration lists. ModifySettings passes the mode through InitMultiplier, which leaves the
 * factor in the single manager, and then applies the purchase bonus on top.
 */
#include "match/difficulty.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"

#include <cmath>

namespace holdvane {

void DifficultyParams::Describe(engine::TypeBuilder<DifficultyParams>& type) {
    type.Field("timeMultiplier", &DifficultyParams::timeMultiplier);
    type.Field("freeRetriesCount", &DifficultyParams::freeRetriesCount);
    type.Field("infiniteRetries", &DifficultyParams::infiniteRetries);
}

void Difficulty::Describe(engine::TypeBuilder<Difficulty>& type) {
    type.Name("Holdvane.Difficulty");
    type.Field("id", &Difficulty::id);
    type.Field("nameLocaleKey", &Difficulty::nameLocaleKey);
    type.Field("parameters", &Difficulty::parameters);
}

std::vector<std::string> DifficultiesConfigNode::GetAllIDs() const {
    std::vector<std::string> ids;
    // Null entries are skipped; the ids come out in the order of the configuration.
    for (const auto& difficulty : items)
        if (difficulty)
            ids.push_back(difficulty->id);
    return ids;
}

void DifficultiesConfigNode::Describe(engine::TypeBuilder<DifficultiesConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("items", &DifficultiesConfigNode::items);
}

std::shared_ptr<Difficulty> Difficulties::GetItem(const std::string& difficultyID) {
    return Velmoran::Items::ItemsGroup<Difficulty>::GetItem(difficultyID);
}

std::string Difficulties::DefaultID() {
    const auto ids = GetAllIDs();
    return ids.empty() ? std::string() : ids.front();
}

std::vector<std::string> Difficulties::GetAllIDs() {
    return Velmoran::Items::ItemsGroup<Difficulty>::GetAllIDs();
}

void Difficulties::OnInitialize() {
    const auto node =
        Velmoran::Core::Config
            ? Velmoran::Core::Config->GetConfigNode<DifficultiesConfigNode>(DifficultiesConfigNode::ConfigKey)
            : nullptr;
    // A missing config service ends here too. Nothing is registered then, and the match start
    // still goes on.
    if (!node) {
        Velmoran::Log::Info("Deserialization error");
        return;
    }
    Velmoran::Items::ItemsGroup<Difficulty>::LoadItems(node.get());
}

void Difficulties::Describe(engine::TypeBuilder<Difficulties>& type) {
    type.Name("Holdvane.Difficulties");
    type.Base<Velmoran::CoreService>();
}

LevelSettingsModifierManager& LevelSettingsModifierManager::Instance() {
    static LevelSettingsModifierManager manager;
    return manager;
}

void LevelSettingsModifierManager::InitMultiplier(const std::string& mode) {
    const auto difficulty = Difficulties::GetItem(mode);
    // Written on every call, also for an unknown mode, so that the factor of the previous mode
    // cannot carry over.
    modeTimeMultiplier = difficulty ? difficulty->parameters.timeMultiplier : 1.f;
}

float LevelSettingsModifierManager::GetIAPTimeMultiplier() const {
    const auto& store = Velmoran::Core::Store;
    // Without a store service the bonus counts as not bought.
    if (!store || !store->IsItemPurchased(std::string(IapMoreTimeName)))
        return 1;
    return 1 + RemoteParametersUtility::Float("MORE_TIME_IAP_INCREASE", 0.5f);
}

LevelSettings LevelSettingsModifierManager::ModifySettings(const LevelSettings& settings, const std::string& mode) {
    InitMultiplier(mode);
    LevelSettings modified = settings;
    const float bonus = GetIAPTimeMultiplier();
    // Needs the factor that InitMultiplier has just stored. A stored 61 s at difficulty 1.5 gives
    // 91.5, cut to 91; the bonus 1.5 makes 136.5, raised to 137.
    modified.TargetTime = std::ceil(bonus * std::trunc(settings.TargetTime * modeTimeMultiplier));
    return modified;
}

} // namespace holdvane
