#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {
class Image;
}

namespace holdvane {

class HubsRectSnap;
class RandomizedItemData;
class VehicleScrollRectSnap;
class WheelsScrollRectSnap;

/// The "new" badges of the upgrade screen's car, wheel and hub tabs. It only ever lights a badge; the carousels put
/// theirs out once nothing they list is new any more.
class NewItemManager : public engine::Component {
public:
    /// The one made last; null when there is none.
    static engine::Ref<NewItemManager> Instance() { return instance; }

    engine::Ref<engine::Image> carsNewItem;
    engine::Ref<engine::Image> wheelsNewItem;
    engine::Ref<engine::Image> hubsNewItem;
    engine::Ref<VehicleScrollRectSnap> vehiclesRect;
    engine::Ref<WheelsScrollRectSnap> wheelsRect;
    engine::Ref<HubsRectSnap> hubsRect;

    static void Describe(engine::TypeBuilder<NewItemManager>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnItemAnyCreated(const std::shared_ptr<RandomizedItemData>& item);

    static inline engine::Ref<NewItemManager> instance;
};

} // namespace holdvane
