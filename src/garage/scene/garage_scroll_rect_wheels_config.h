#pragma once

#include "engine/canvas/sprite.h"
#include "foundation/util/object_reference.h"
#include "framework/config/config_node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// The picture the garage's wheel carousel shows for one wheel id.
struct GarageRectWheels {
    std::string ID;
    /// The picture's resource path: "Sprites/Wheels/Street".
    std::string sprite;

    static void Describe(engine::TypeBuilder<GarageRectWheels>& type);
};

/// Pictures for the garage's wheel carousel, one per wheel id. The configuration tree keeps them as one serialized
/// text, which `Deserialize` turns back into entries.
class GarageScrollRectWheelsConfig : public Velmoran::Config::ConfigNode {
public:
    using SpriteReferences = Velmoran::ObjectReferences<Velmoran::ObjectReference<engine::Sprite>>;

    static constexpr std::string_view ConfigKey = "holdvane_GarageScrollRectWheels";
    static constexpr std::string_view DefaultFileName = "GarageScrollRectWheels";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The entries become one reference each, in order, and those the serialized text.
    void Serialize();
    /// The entries come back from the serialized text, which is then cleared. On a failure the reason is logged and
    /// the text stays.
    void Deserialize();
    /// The loaded picture of entry `index`; null when it has none.
    std::shared_ptr<engine::Sprite> Sprite(std::size_t index);

    std::vector<GarageRectWheels> items;
    std::optional<std::string> serializedData;

    static void Describe(engine::TypeBuilder<GarageScrollRectWheelsConfig>& type);

private:
    SpriteReferences references;
};

} // namespace holdvane
