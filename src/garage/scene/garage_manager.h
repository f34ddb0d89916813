#pragma once

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "framework/config/config_node.h"

#include <memory>
#include <string>

namespace engine {
class Light;
class Material;
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran::UI {
class Window;
}

namespace holdvane {

class CarSettingsState;
class GarageVehicle;
class RandomizedItemData;

/// The one controller of the garage scene: it holds the scene's camera, light, sky and platform, knows which car the
/// garage shows and relays the garage's events to the screens. It follows the selected car when that changes
/// elsewhere, and remembers the shown car when the garage window closes.
class GarageManager : public engine::Component {
public:
    /// The manager of the loaded garage scene, looked up again while there is none.
    static engine::Ref<GarageManager> Instance();

    /// The settings of the car the garage shows; until a car was shown, the selected car.
    static CarSettingsState* CurrentCar();
    /// The item previewed on the garage car; until one is chosen, the selected car's modifier item.
    static std::shared_ptr<RandomizedItemData> CurrentPrevieItem();
    static void SetCurrentPrevieItem(std::shared_ptr<RandomizedItemData> item) { previewItem = std::move(item); }
    /// Where the garage camera stood when the manager was made; the car's camera glide returns there.
    static const engine::Vector3& GarageCameraStartPosition() { return garageCameraStartPosition; }

    static void OnPreviewItemChanged(std::shared_ptr<RandomizedItemData> item);
    /// The tier of the wheel item the shown car stands on now; -1 without a shown car.
    static int ShownWheelsTier();
    /// The player opens the garage: the first car of the first sequence is selected.
    static void OnGarageEntered();
    /// The list shows another car. Nothing happens for none.
    void OnGarageVehicleChanged(GarageVehicle* garageVehicle);

    static inline engine::Event<std::shared_ptr<RandomizedItemData>> PreviewItemChanged;
    static inline engine::Event<> GarageEntered;
    static inline engine::Event<> GarageManagerInitialized;
    /// After `CurrentCar` has become that car's settings.
    engine::Event<GarageVehicle&> GarageVehicleChanged;

    /// Calls `handler` (a method of `owner` or a lambda, taking the shown `GarageVehicle&`) whenever a garage shows
    /// another car, from now on and whichever manager the garage has then. Each load of the garage scene, as on the
    /// way back from a match, brings a manager of its own, while the screens over it outlive it or were made before
    /// it: they would hear only the manager there was when they subscribed.
    template <class Owner, class Callable>
    static void FollowShownCar(Owner* owner, Callable handler);
    /// Ends what `FollowShownCar` started for that owner.
    template <class Owner>
    static void StopFollowingShownCar(const Owner* owner);

    /// Drawn behind the garage while its windows show; none keeps the gradient sky.
    std::shared_ptr<engine::Material> skybox;
    /// Lit while the garage window shows.
    engine::Ref<engine::Light> garageLight;
    /// Carries the garage camera rig.
    engine::Ref<engine::SceneObject> garageCamera;
    engine::Ref<engine::SceneObject> menuCamera;
    /// Hidden while the menu opens straight into the garage; optional.
    engine::Ref<engine::SceneObject> menuButons;
    /// Every loaded garage car stands under it.
    engine::Ref<engine::Transform> carPlatform;

    static void Describe(engine::TypeBuilder<GarageManager>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;

    void Initialized();
    void OnWindowWillShow(Velmoran::UI::Window& window);
    void OnWindowWillHide(Velmoran::UI::Window& window);
    void OnVehicleTypeChanged(std::string vehicleType);
    void OnDocumentVehicleChanged(const std::string& vehicleType);

    static inline engine::Ref<GarageManager> instance;
    static inline engine::Vector3 garageCameraStartPosition;
    static inline std::shared_ptr<RandomizedItemData> previewItem;
    static inline engine::Ref<CarSettingsState> currentCar;
};

/// The garage's node of the configuration tree; it holds no values.
class GarageConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "garageConfig";
    static constexpr std::string_view DefaultFileName = "GarageConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    static void Describe(engine::TypeBuilder<GarageConfigNode>& type);
};

// Templates.

template <class Owner, class Callable>
void GarageManager::FollowShownCar(Owner* owner, Callable handler) {
    const auto follow = [owner, handler] {
        if (const engine::Ref<GarageManager> manager = Instance()) {
            manager->GarageVehicleChanged.RemoveAll(owner);
            manager->GarageVehicleChanged.Add(owner, handler);
        }
    };
    follow();
    GarageManagerInitialized.RemoveAll(owner);
    GarageManagerInitialized.Add(owner, follow);
}

template <class Owner>
void GarageManager::StopFollowingShownCar(const Owner* owner) {
    GarageManagerInitialized.RemoveAll(owner);
    if (const engine::Ref<GarageManager> manager = Instance())
        manager->GarageVehicleChanged.RemoveAll(owner);
}

} // namespace holdvane
