/*
 * Holds the loot configuration both as usable objects and as serialized texts, and converts
 * between the two. After a read, the stored texts are turned into crate configs and visuals and
 * then dropped; before a write, the texts are produced again from the objects. The lookups by
 * crate id and the list of visual ids work on the converted objects, so they give useful results
 * only after that conversion.
 */
#include "progression/loot/loot_system_config_node.h"

#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"
#include "foundation/util/text_utils.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_handler.h"

namespace holdvane {

namespace {

/// Replaces `target` by what the text holds and clears the text; a text that does not read changes nothing.
template <class T>
void ReadStored(std::optional<std::string>& text, T& target, std::string_view error) {
    if (!text || text->empty())
        return;
    try {
        // Deserialize either returns a whole value or throws before the assignment, so a failure
        // leaves both the target and its text as they were.
        target = Velmoran::ObjectSerializer::Deserialize<T>(*text);
        text.reset();
    } catch (const std::exception& reason) {
        engine::LogError("{} ({})", error, reason.what());
    }
}

} // namespace

std::vector<std::string> LootCardSelector::Elements() const {
    const auto config =
        Velmoran::Core::Config
            ? Velmoran::Core::Config->GetConfigNode<LootSystemConfigNode>(LootSystemConfigNode::ConfigKey)
            : nullptr;
    // With no configuration to read, the list still offers one entry instead of being empty.
    if (!config)
        return {"Empty"};
    return config->itemVisuals.GetObjectIDs();
}

// The first entry wins if an id occurs twice. The pointer leads into `configs`, so it must not be
// kept across a new OnDeserialization, which replaces that list.
const LootCrateConfig* LootSystemConfigNode::GetCrateData(const std::string& id) const {
    for (const LootCrateConfig& crate : configs)
        if (crate.ID == id)
            return &crate;
    return nullptr;
}

std::string LootSystemConfigNode::GetCrateDisplayName(const std::string& crateID) {
    if (!LootHandler::config)
        return {};
    const LootCrateConfig* crate = LootHandler::config->GetCrateData(crateID);
    if (!crate)
        return {};
    // Tiers count from 0 but the locale keys from 1, so a crate with CrateTier 0 looks up
    // "Currency_Chest_T1".
    return TextUtils::GetLocale("Currency_Chest_T" + std::to_string(crate->CrateTier + 1));
}

// Each text is converted on its own, so one that fails is logged and does not stop the others.
void LootSystemConfigNode::OnDeserialization() {
    ReadStored(configsSerialized, configs, "ERROR: Failed to deserialize Loot Crate Configs");
    ReadStored(itemVisualsSerialized, itemVisuals, "ERROR: Failed to deserialize Loot Crate Item Visuals");
    ReadStored(crateVisualsSerialized, crateVisuals, "ERROR: Failed to deserialize Loot Crate Visuals");
}

void LootSystemConfigNode::OnWillSerialize() {
    itemVisualsSerialized = Velmoran::ObjectSerializer::Serialize(itemVisuals);
    crateVisualsSerialized = Velmoran::ObjectSerializer::Serialize(crateVisuals);
    // An empty list leaves the stored text alone, so crate configs that failed to read are not
    // overwritten by nothing at the next save.
    if (!configs.empty())
        configsSerialized = Velmoran::ObjectSerializer::Serialize(configs);
}

void LootSystemConfigNode::Describe(engine::TypeBuilder<LootSystemConfigNode>& type) {
    using N = LootSystemConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("storeCurrencies", &N::storeCurrencies);
    type.Field("storeItems", &N::storeItems);
    type.Field("LootSystemTiers", &N::LootSystemTiers);
    type.Field("defaultTierCrateIDs", &N::defaultTierCrateIDs).With(LootCrateSelector{});
    type.Field("configsSerialized", &N::configsSerialized);
    type.Field("itemVisualsSerialized", &N::itemVisualsSerialized);
    type.Field("item2DVisualsSerialized", &N::item2DVisualsSerialized);
    type.Field("crateVisualsSerialized", &N::crateVisualsSerialized);
    type.Field("itemVisuals", &N::itemVisuals);
    type.Field("item2DVisuals", &N::item2DVisuals);
    type.Field("crateVisuals", &N::crateVisuals);
    type.Field("itemVisualIDs", &N::itemVisualIDs);
    type.Field("crateVisualIDs", &N::crateVisualIDs);
    type.Field("CrateSlotsCount", &N::CrateSlotsCount);
    type.Field("configs", &N::configs);
    // The conversion has to wait until the serialized fields have been filled, hence a hook after
    // the read.
    type.AfterRead(&N::OnDeserialization);
}

} // namespace holdvane
