#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {
class Material;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class Volume;

/// The glowing plate shown under a car while it is put back at a spawn point: it stays 3 s, flickers for 1.5 s, fades
/// out in 0.5 s and hides, while the car's body, wearing `carMaterialInstance`, goes from half to fully opaque.
class CarResetPlatform : public engine::Component {
public:
    /// Moves the plate to the spawn point, scales its visual to `carSize` and shows it.
    void SetForReset(const engine::Transform& spawnPoint, const engine::Vector3& carSize);
    /// The same at a spot of the spawn point that is not its middle: across a race gate.
    void SetForReset(const engine::Vector3& position, const engine::Quaternion& rotation,
                     const engine::Vector3& carSize);
    /// Shows the plate and starts its hide sequence again from the 3 s wait.
    void ShowPlatform();
    void HidePlatform();
    /// The plate's current alpha.
    float Alpha() const { return currentColor.a; }

    /// The owning car's view id; -1 until assigned.
    int viewID = -1;
    engine::Ref<engine::Transform> myCar;
    /// The part scaled to the car and coloured; the object itself when not set.
    engine::Ref<engine::Transform> platformVisual;
    /// The template's see-through body material; at start replaced by a copy of its own, whose "_Opacity" the
    /// sequence animates. None leaves the car's look alone.
    std::shared_ptr<engine::Material> carMaterialInstance;
    /// The body wearing `carMaterialInstance`, set by the reset; its override is removed when the plate hides.
    engine::Ref<Volume> carBody;
    engine::Color startColor = engine::Color::white;
    float startAlpha = 1;
    engine::Color currentColor = engine::Color::white;

    static void Describe(engine::TypeBuilder<CarResetPlatform>& type);

protected:
    void OnStart() override;

private:
    engine::Routine DelayedHide();
    void SetAlpha(float alpha);
    void SetPlateColor(const engine::Color& color);

    std::shared_ptr<engine::Material> visualInstance;
    engine::Routine hide;
};

} // namespace holdvane
