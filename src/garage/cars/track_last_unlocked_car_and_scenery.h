#pragma once

#include "foundation/modules/delayed_core_module.h"

#include <memory>
#include <string>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// Remembers the last car unlocked or chosen (as its store number less one) and the last scenery unlocked.
class TrackLastUnlockedCarAndScenery : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;
    void Deinitialize() override;

    /// Null before the start.
    static TrackLastUnlockedCarAndScenery* Instance() { return instance; }

    /// "vehicle07" gives 6; -1 when what is left after removing "vehicle" is no number.
    static int GetLastVehicleIndex(const std::string& itemID);
    void SetLastCar(const std::string& itemID);
    void SetLastScenery(const std::string& itemID);
    int LastCar() const;
    std::string LastScenery() const;

    static void Describe(engine::TypeBuilder<TrackLastUnlockedCarAndScenery>& type);

private:
    void Store_ItemPurchaseSuccess(const std::string& itemID);

    static inline TrackLastUnlockedCarAndScenery* instance = nullptr;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> lastUnlockedCar;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> lastUnlockedScenery;
};

} // namespace holdvane
