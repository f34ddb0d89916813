#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class GameManager;
class MultiplayerCarControllerVoxel;
class PlayerEntity;

/// The match HUD's row of the local player's cars in their sequence: the car in play with its live health bar, the
/// cars already lost dimmed with a skull, empty positions greyed out.
class CarSequenceGamePanel : public engine::Component {
public:
    /// One position of the row.
    struct CarSequenceGameSlot {
        std::string SlotID;
        engine::Ref<engine::SceneObject> gameObject;
        engine::Ref<engine::Image> vehicleIcon, progressBar;
        engine::Ref<Velmoran::UI::Label> slotName;
        engine::Ref<engine::Image> heartIcon, skullIcon, corners, gradient;
        engine::Color dimColor{0, 0, 0, 1};
        engine::Color activeColor{1, 1, 1, 1};
        engine::Color gradientDeactivatedColor{0.3f, 0.3f, 0.35f, 1};
        engine::Ref<MultiplayerCarControllerVoxel> car;
        engine::Color slotNameColor{1, 1, 1, 1};

        void Initialize(MultiplayerCarControllerVoxel* car);
        void Activate();
        void Dim();
        void Disable();
        void ProgressBarActive(bool value);

        static void Describe(engine::TypeBuilder<CarSequenceGameSlot>& type);
    };

    CarSequenceGameSlot* CurrentSlot() const { return curSlot; }
    void SetCurrentSlot(CarSequenceGameSlot* slot);
    /// Null, logged, when no slot shows that car.
    CarSequenceGameSlot* GetSlot(const std::string& vehicleType);
    void PrepareInit();
    void Init();
    void InitSlots();
    /// The cars that the slots show, in their order, split by ", ": each slot's car by its vehicle type, "-" for a
    /// slot without a car and "?" for one whose icon is not its car's. For scenarios and tools.
    std::string ShownCars() const;

    std::vector<CarSequenceGameSlot> slots;

    static void Describe(engine::TypeBuilder<CarSequenceGamePanel>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnManagerCreated(GameManager& manager);
    void OnNewCarAssigned(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                          engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void OnCarHealthChange(int id, float value);

    std::shared_ptr<PlayerEntity> entity;
    engine::Ref<MultiplayerCarControllerVoxel> currentCar;
    CarSequenceGameSlot* curSlot = nullptr;
};

} // namespace holdvane
