/*
 * Registers `InputDown` and `InputUp` as named commands, the same two calls the pointer handlers
 * make.
 */
#include "hud/powerups/button_broadcast.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void ButtonBroadcast::Describe(engine::TypeBuilder<ButtonBroadcast>& type) {
    type.Base<engine::Component>();
    type.Command("InputDown", &ButtonBroadcast::InputDown);
    type.Command("InputUp", &ButtonBroadcast::InputUp);
}

} // namespace holdvane
