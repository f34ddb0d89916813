#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class RectTransform;
class Transform;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class GameManager;
class SpawnManager;

/// Short numbers and words shown in the world, over a car: each pops up, faces the camera, drifts up ever faster
/// and shrinks away back into its pool. Large values rise more slowly and stand larger.
class FloatingTextManager : public engine::Component {
public:
    static engine::Ref<FloatingTextManager> Instance() { return instance; }

    void SetupHealingText(engine::Vector3 worldPosition, int value);
    void SetupDamageTakenText(engine::Vector3 worldPosition, int value);
    void SetupDamageDealtText(engine::Vector3 worldPosition, int value);
    void SetupCoinCollect(engine::Vector3 worldPosition, int value);
    void SetupCoinCollectMultiplier(engine::Vector3 worldPosition, int value);
    void SetupText(engine::Vector3 worldPosition, const std::string& value, engine::Color colour, float size);
    /// How large a value counts: 0 at nothing, 1 from 500 on.
    static float ValueBasedMultiplier(float value);

    engine::Color colorHealingLight{0.6f, 1, 0.6f, 1}, colorHealingHeavy{0.1f, 0.9f, 0.2f, 1};
    engine::Color colorDamageTakenLight{1, 0.6f, 0.5f, 1}, colorDamageTakenHeavy{0.9f, 0.1f, 0.1f, 1};
    engine::Color colorDamageDealt{1, 0.92f, 0.02f, 1};
    engine::Color colorCoinCollect{1, 0.8f, 0.2f, 1};
    engine::Color colorCoinCollectMultiplier{1, 0.6f, 0.1f, 1};

    static void Describe(engine::TypeBuilder<FloatingTextManager>& type);

private:
    friend class FloatingText;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnMatch(GameManager& manager);
    void LevelLoaded();
    void Show(engine::Vector3 at, const std::string& text, engine::Color colour, float k, bool byValue, float size = 1);
    engine::Routine FindSpawner();

    static inline engine::Ref<FloatingTextManager> instance;
    engine::Ref<engine::Transform> gameCamera;
    engine::Ref<SpawnManager> textSpawner;
    engine::Ref<GameManager> watched;
};

/// One pooled world text, animating itself from its start to its return to the pool.
class FloatingText : public engine::Component {
public:
    void StartFloating();

    engine::Ref<Velmoran::UI::Label> label;
    engine::Vector3 floatDirection{0, 1, 0};
    float floatingSpeed = 1;       ///< world units per frame at the start
    float floatingDuration = 2.5f; ///< s
    float speedMod = 1;
    float acceleration = 0.002f; ///< world units per frame, added every frame

    static void Describe(engine::TypeBuilder<FloatingText>& type);

private:
    void OnCreate() override;
    engine::Routine FloatingActive();

    engine::Ref<engine::Transform> cameraTransform;
    engine::Ref<engine::RectTransform> fontTransform;
};

} // namespace holdvane
