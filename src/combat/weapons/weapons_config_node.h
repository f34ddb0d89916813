#pragma once

#include "engine/core/ref.h"
#include "foundation/util/object_reference.h"
#include "framework/config/config_node.h"

#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace holdvane {

/// The weapon and projectile templates of the game: the node "holdvane_Weapons". Each table may also arrive as a
/// stored object text, as a remote patch writes it; such a text replaces its table when the node is read, and one
/// that does not read leaves its table as it was.
class WeaponsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_Weapons";
    static constexpr std::string_view DefaultNodeFileName = "WeaponsConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    using TemplateReferences = Velmoran::ObjectReferences<Velmoran::ObjectReference<engine::SceneObject>>;

    /// Writes both tables into their stored texts.
    void Serialize();
    /// Reads the stored texts into their tables; each table on its own.
    void Deserialize();

    std::string weaponsRefsSerialized;
    TemplateReferences weaponsReferences{true};
    std::string projectilesRefsSerialized;
    TemplateReferences projectilsReferences{true};

    static void Describe(engine::TypeBuilder<WeaponsConfigNode>& type);
};

} // namespace holdvane
