#pragma once

namespace holdvane {

// Each folder of the menus describes its own types; `RegisterMenusTypes` calls these in this order.
void RegisterWidgetsTypes();

void RegisterMenusTypes();

} // namespace holdvane
