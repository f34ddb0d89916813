/*
 * Converts the wheel picture entries to and from one serialized text by way of a list of sprite
 * references. That list stays after the conversion, because pictures are looked up in it by index
 * and not in the entries. A lookup therefore sees what the last conversion, in either direction,
 * left there.
 */
#include "garage/scene/garage_scroll_rect_wheels_config.h"

#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"
#include "framework/logging/log.h"

#include <exception>

namespace holdvane {

void GarageScrollRectWheelsConfig::Serialize() {
    references = SpriteReferences(true);
    for (const GarageRectWheels& item : items)
        references.objects.emplace_back(item.sprite, item.ID);
    serializedData = Velmoran::ObjectSerializer::Serialize(references);
}

void GarageScrollRectWheelsConfig::Deserialize() {
    try {
        // Built aside and moved in at the end, so that an exception while reading leaves the
        // earlier entries in place.
        std::vector<GarageRectWheels> read;
        if (serializedData && !serializedData->empty())
            references = Velmoran::ObjectSerializer::Deserialize<SpriteReferences>(*serializedData);
        for (const auto& reference : references.objects)
            read.push_back({reference.ID, reference.path});
        items = std::move(read);
        serializedData.reset();
    } catch (const std::exception& error) {
        Velmoran::Log::Error(error.what());
    }
}

std::shared_ptr<engine::Sprite> GarageScrollRectWheelsConfig::Sprite(std::size_t index) {
    // Index 3 with three references is past the end and gives null, as does a reference with an
    // empty path.
    if (index >= references.objects.size() || references.objects[index].path.empty())
        return nullptr;
    return references.objects[index].GetInstance(true);
}

void GarageRectWheels::Describe(engine::TypeBuilder<GarageRectWheels>& type) {
    type.Field("ID", &GarageRectWheels::ID);
    type.Field("sprite", &GarageRectWheels::sprite);
}

void GarageScrollRectWheelsConfig::Describe(engine::TypeBuilder<GarageScrollRectWheelsConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("items", &GarageScrollRectWheelsConfig::items);
    type.Field("serializedData", &GarageScrollRectWheelsConfig::serializedData);
}

} // namespace holdvane
