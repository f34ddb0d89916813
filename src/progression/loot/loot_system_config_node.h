#pragma once

#include "engine/canvas/sprite.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/object_reference.h"
#include "framework/config/config_node.h"
#include "framework/util/authoring_attributes.h"
#include "progression/loot/loot_crate.h"

#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// Marks a field that names a crate, for the authoring tools; the game offers no list.
struct LootCrateSelector : Velmoran::SelectorAttribute {
    std::vector<std::string> Elements() const { return {}; }
};
/// Marks a field that names a crate icon, for the authoring tools; the game offers no list.
struct LootIconSelector : Velmoran::SelectorAttribute {
    std::vector<std::string> Elements() const { return {}; }
};

/// Marks a field that names a reward card template, for the authoring tools: the ids of the loot configuration's
/// card templates, or the single entry "Empty" while no configuration is at hand.
struct LootCardSelector : Velmoran::SelectorAttribute {
    std::vector<std::string> Elements() const;
};

/// The loot configuration: every crate by id, their models and the number of crate slots.
///
/// The crate list and the two model lists may also arrive as stored object texts (`...Serialized`), as a remote
/// patch writes them; such a text replaces its list when the node is read and is then cleared. A text that does not
/// read is logged and leaves the list as it was.
class LootSystemConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_LootSystem";
    static constexpr std::string_view DefaultFileName = "LootSystemConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    using TemplateReferences = Velmoran::ObjectReferences<Velmoran::ObjectReference<engine::SceneObject>>;
    using SpriteReferences = Velmoran::ObjectReferences<Velmoran::ObjectReference<engine::Sprite>>;

    /// The first crate of that id; null when none has it.
    const LootCrateConfig* GetCrateData(const std::string& id) const;
    /// The localized "Currency_Chest_T" + (tier + 1) of the crate held by the loot module; "" without one.
    static std::string GetCrateDisplayName(const std::string& crateID);

    /// Reads the stored texts into their lists.
    void OnDeserialization();
    /// Writes the model lists, and the crate list when it holds a crate, into their texts.
    void OnWillSerialize();

    std::vector<std::string> storeCurrencies; ///< for authoring only
    std::vector<std::string> storeItems;      ///< for authoring only
    std::int32_t LootSystemTiers = 5;         ///< for authoring only
    /// A default crate per tier; the first is also a challenge's crate when no level group is current.
    std::vector<std::string> defaultTierCrateIDs;
    std::optional<std::string> configsSerialized;
    std::optional<std::string> itemVisualsSerialized;
    std::optional<std::string> item2DVisualsSerialized;
    std::optional<std::string> crateVisualsSerialized;
    /// 3D card templates by card type.
    TemplateReferences itemVisuals;
    SpriteReferences item2DVisuals;
    /// 3D crate models by `LootCrateConfig::visual`.
    TemplateReferences crateVisuals;
    std::vector<std::string> itemVisualIDs;
    std::vector<std::string> crateVisualIDs;
    std::int32_t CrateSlotsCount = 4;
    std::vector<LootCrateConfig> configs;

    static void Describe(engine::TypeBuilder<LootSystemConfigNode>& type);
};

} // namespace holdvane
