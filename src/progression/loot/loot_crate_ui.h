#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Camera;
class Canvas;
class Image;
class Light;
class PostProcessVolume;
class RenderTexture;
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class Grid3D;
class LootCrate;
class LootCrateController;

/// The small stage on which a crate is opened: a mini scene with a decoration prop, the crate, a light and the card
/// grid, filmed by its own camera into a screen-sized texture that the crate window shows. It runs the opening
/// (crate, one display per reward, crate again), slides the card grid in and plays the cards' end animation.
///
/// Each reward is granted by its own display; an opening cut short grants the rest when the crate window closes.
class LootCrateUI : public engine::Component {
public:
    static constexpr float DisplaySpeed = 2.5f;   ///< progress per second of a reward's display
    static constexpr float SkipSpeed = 20.f;      ///< after the window's skip button
    static constexpr float SpedUpSpeed = 5.f;     ///< one reward after a tap
    static constexpr int BannerLockCardCount = 4; ///< more cards than this hide the banner ads

    static inline engine::Ref<LootCrateUI> Instance;
    /// What the camera films into while the stage is on.
    static inline std::shared_ptr<engine::RenderTexture> canvas;
    /// After the end animation of an opening.
    static inline engine::Event<> LootSequenceFinished;
    /// The video bonus factors dealt to the cards, shuffled at every end animation.
    static inline std::vector<int> Bonuses{0, 2, 3, 3, 4, 4, 5, 6, 7};

    /// 20 while the crate window's skip is on, else 2.5.
    static float DefaultOpeningSpeed();
    /// Holds or gives back one restriction of banner ads; writing the present value does nothing.
    static void SetLockBanners(bool locked);
    static bool LockBanners() { return lockBanners; }

    /// True from `OpenLootCrate` until the crate window has closed.
    bool IsOpeningCrate() const { return static_cast<bool>(crateOpeningInstance); }
    /// Starts presenting `crate`, once a frame on the game's frame scheduler.
    void OpenLootCrate(std::shared_ptr<LootCrate> crate);
    /// Spends one "LootCrate" from the store on the first configured crate, when no opening is registered.
    static void OpenCrate();
    /// The reward on show goes twice as fast (20 while skipping).
    static void SpeedUpDisplay();
    /// Ends the presentation: whatever was not granted yet is granted now, and no opening stays registered.
    void FinishCurrentCrateOpeningSequence();
    static void EnableCamera();
    static void DisableCamera();
    /// Puts a fresh copy of a random prop on the stage.
    void InitProps();
    void ResetGridPos();
    void ResetCamRotation();
    void PlayGridSlideEffect();
    void PlayReverseSlideEffect();
    void StopSlideRoutine();
    /// The last reward has shown: the grid slides in and the cards play their end animation.
    static void ItemsShowingFinished();
    static void StartEndAnimation();

    const std::shared_ptr<LootCrateController>& Controller() const { return lootCrateController; }

    engine::Ref<engine::Camera> camera;
    /// The stage's post-processing, on and off with its camera.
    engine::Ref<engine::PostProcessVolume> volume;
    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::Transform> showPoint;
    engine::Ref<engine::Transform> hidePoint;
    engine::Ref<engine::Transform> startCardAnimationPoint;
    engine::Ref<Grid3D> grid;
    float gridSlideAnimationSpeed = 0.0166f; ///< progress per frame
    /// The grid's rest position, below its parent's origin, where it waits until the rewards have shown.
    engine::Vector3 gridStartPos{0};
    engine::Ref<engine::Transform> idTransform;
    engine::Ref<Velmoran::UI::Label> idLabel;
    float camEndY = 100;        ///< camera height at the end of its move
    float camRotationSpeed = 5; ///< progress per second of the camera move and of the blur fade
    engine::Ref<engine::Light> cratesLight;
    engine::Ref<engine::SceneObject> MiniScene;
    std::vector<engine::Ref<engine::SceneObject>> Props;
    engine::Ref<engine::Image> BlurImage;
    engine::Ref<engine::Canvas> BlurImageCanvas;

    static void Describe(engine::TypeBuilder<LootCrateUI>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static engine::Routine Opening(engine::Ref<LootCrateUI> stage, std::shared_ptr<LootCrate> crate);
    static engine::Routine Slide(engine::Ref<LootCrateUI> stage, engine::Vector3 from, engine::Vector3 to);
    static engine::Routine EndAnimation(engine::Ref<LootCrateUI> stage);
    void SetBlurShown(bool shown);
    /// Puts a row of fewer cards than the grid holds across in the middle of where a full row stands, rather than
    /// at its left end.
    void CentreCardRow();

    static inline bool lockBanners = false;

    engine::Vector3 idTransformShown{1};
    engine::Vector3 idTransformHidden{1, 0, 1};
    engine::Vector3 camStartPosition{0};
    float cardRowCentre = 0; ///< the middle of a full row of cards, across the grid
    engine::Ref<engine::SceneObject> SpawnedProp;
    std::shared_ptr<LootCrateController> lootCrateController;
    engine::Routine crateOpeningInstance;
    engine::Routine slideEffect;
    engine::Routine cardsAnimation;
};

} // namespace holdvane
