/*
 * Registers the types of the five progression folders, items first, records last.
 */
#include "progression/progression_types.h"

namespace holdvane {

void RegisterProgressionTypes() {
    RegisterItemsTypes();
    RegisterLootTypes();
    RegisterLiveTypes();
    RegisterDailyTypes();
    RegisterRecordsTypes();
}

} // namespace holdvane
