#include "garage/screens/car_upgrade_ui.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void CarUpgradeUI::Describe(engine::TypeBuilder<CarUpgradeUI>& type) {
    type.Base<Velmoran::UI::HudWindow>();
}

} // namespace holdvane
