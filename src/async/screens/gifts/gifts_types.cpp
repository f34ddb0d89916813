/*
 * Adds the gift window, its state enum, its row panels and the badge to the engine's type
 * registry.
 */
#include "async/async_types.h"
#include "async/screens/gifts/gifts_window.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterGiftsTypes() {
    engine::TypeRegistry::Add<GiftsWindowControl::State, GiftsWindowControl, GiftsWindowControlExtension, GiftPanel,
                              FriendPanel, GiftsBadge>();
}

} // namespace QORVX
