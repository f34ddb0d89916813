/*
 * Orders vanity items and describes items, rarities and groups to the reflection system. The
 * ordering asks VanityItemsManager about availability, so it depends on the loaded settings and on
 * the player's stored unlocks.
 */
#include "async/modes/vanity_item.h"

#include "async/modes/vanity_items_manager.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

// Availability decides before rarity: an available Epic (3) against a locked Common (0) gives -1,
// while two available items, Gold against Silver, give 2 - 1 = 1. An item whose groupId names no
// configured group counts as unavailable.
int VanityItem::CompareTo(const VanityItem& other) const {
    const bool available = VanityItemsManager::IsVanityItemAvailable(groupId, id);
    const bool otherAvailable = VanityItemsManager::IsVanityItemAvailable(other.groupId, other.id);
    if (available != otherAvailable)
        return available ? -1 : 1;
    return static_cast<int>(rarity) - static_cast<int>(other.rarity);
}

void Describe(engine::TypeBuilder<VanityItemRarity>& type) {
    type.Name("QORVX.VanityItemRarity");
    type.Value("Common", VanityItemRarity::Common)
        .Value("Silver", VanityItemRarity::Silver)
        .Value("Gold", VanityItemRarity::Gold)
        .Value("Epic", VanityItemRarity::Epic);
}

// itemSprite is not among the fields, so reflected data carries pictureName but no picture.
void VanityItem::Describe(engine::TypeBuilder<VanityItem>& type) {
    type.Field("isAlwaysAvailable", &VanityItem::isAlwaysAvailable);
    type.Field("isNew", &VanityItem::isNew);
    type.Field("id", &VanityItem::id);
    type.Field("pictureName", &VanityItem::pictureName);
    type.Field("rarity", &VanityItem::rarity);
    type.Field("isFake", &VanityItem::isFake);
    type.Field("groupId", &VanityItem::groupId);
}

void VanityItemsGroup::Describe(engine::TypeBuilder<VanityItemsGroup>& type) {
    type.Field("groupId", &VanityItemsGroup::groupId);
    type.Field("groupName", &VanityItemsGroup::groupName);
    type.Field("picturesPath", &VanityItemsGroup::picturesPath);
    type.Field("items", &VanityItemsGroup::items);
}

} // namespace QORVX
