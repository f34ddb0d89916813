#pragma once

namespace holdvane {

// Each folder of the progression describes its own types; `RegisterProgressionTypes` calls these in this order.
void RegisterItemsTypes();
void RegisterLootTypes();
void RegisterLiveTypes();
void RegisterDailyTypes();
void RegisterRecordsTypes();

void RegisterProgressionTypes();

} // namespace holdvane
