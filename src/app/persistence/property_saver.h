#pragma once

#include "foundation/modules/delayed_core_module.h"

namespace holdvane {

/// Saves every container of the player's data whenever the app goes to the background or comes back, and on quit.
class PropertySaver : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;

    static void Describe(engine::TypeBuilder<PropertySaver>& type);

private:
    void SaveAll();
};

} // namespace holdvane
