#pragma once

#include "menus/carousel/scroll_rect_snap.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class Transform;
} // namespace engine

namespace holdvane {

class GarageVehicleTypeID;

/// The garage's row of cars, one cell per offered car, in the garage's sorted order. The garage's instantiator fills
/// it once; it is put in order again each time the garage is about to show.
class VehicleScrollRectSnap : public ScrollRectSnap {
public:
    void OnGarageEntered() override;

    /// Makes a cell for every offered car; without the car configuration it logs and stays empty.
    void CreateCars();
    /// Places the cells in the garage's sorted order.
    void SortList();
    /// Null for a car without a cell.
    std::shared_ptr<engine::Sprite> GetVehicleSprite(const std::string& id) const;
    engine::RectTransform* GetRect(const std::string& id) const;
    /// Marks the car's cell as sitting in a slot of the car sequence.
    void SetInSlotIcon(const std::string& id, bool inSlot);
    /// Brings the cell of the car on show into the middle of the row, as the arrows or a purchase change that car;
    /// nothing for a car without a cell or one already there.
    void FollowShownCar(const std::string& id);
    /// The car of the cell in the middle of the row, or empty.
    std::string CurrentCar() const;
    /// How many cells the row's ends cut: shown in part, neither whole nor out of sight.
    int CutCells() const;
    /// Puts out the upgrade screen's car badge once no car of its carousel is new any more.
    static void CheckAnyNew();

    const std::vector<engine::Ref<GarageVehicleTypeID>>& Vehicles() const { return vehicles; }

    engine::Ref<engine::Transform> content;
    engine::Ref<engine::SceneObject> carPrefab;
    /// The row ends after its last whole cell: its right edge moves left, never right, so that a snapped row shows
    /// no cell cut in half at its end.
    bool wholeCells = false;

    static void Describe(engine::TypeBuilder<VehicleScrollRectSnap>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void EndAfterWholeCells();
    /// The right edge's offset that the trim set last, and the width that it took off the row.
    std::optional<float> trimmedOffsetMax;
    float taken = 0;
    std::vector<engine::Ref<GarageVehicleTypeID>> vehicles;
    std::map<std::string, engine::Ref<engine::RectTransform>> carTransforms;
    std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
};

} // namespace holdvane
