#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Font;
class Material;
class MeshRenderer;
class Renderer;
} // namespace engine

namespace holdvane {

/// Destroys its object a number of frames after the object starts.
class DestroyAfterFrames : public engine::Component {
public:
    int frames = 3;
    static void Describe(engine::TypeBuilder<DestroyAfterFrames>& type);

protected:
    void OnStart() override;

private:
    engine::Routine CountDown();
};

/// Switches components off a number of frames after its object starts.
class DisableAfterFrames : public engine::Component {
public:
    int frames = 3;
    std::vector<engine::Ref<engine::Component>> disable;
    static void Describe(engine::TypeBuilder<DisableAfterFrames>& type);

protected:
    void OnStart() override;

private:
    engine::Routine CountDown();
};

/// An object only for authoring: gone as soon as it starts.
class DestroyOnGameManagerAwake : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DestroyOnGameManagerAwake>& type);

protected:
    void OnStart() override;
};

/// Something a car collects by driving into it: a collider on the cars' layer takes it.
class Pickup : public engine::Component {
public:
    static constexpr int CarLayer = 15;
    void Collect();
    static void Describe(engine::TypeBuilder<Pickup>& type);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

/// Goes when the match restarts, once something hands it the match's restart.
class DestroyAfterGame : public engine::Component {
public:
    void OnGameRestart();
    static void Describe(engine::TypeBuilder<DestroyAfterGame>& type);

protected:
    void OnDestroy() override;
};

/// Gives its font to the labels below it that have none, once.
class ReattachFont : public engine::Component {
public:
    std::shared_ptr<engine::Font> font;
    bool doIt = true;
    static void Describe(engine::TypeBuilder<ReattachFont>& type);

protected:
    void OnFrame() override;
};

/// Gives its object's renderer, when the object starts, the colour of the light it gives off for global
/// illumination: the renderer's "_EmissionColor", for the shaders that light the scene with it.
class SetEmissive : public engine::Component {
public:
    static constexpr std::string_view EmissionProperty = "_EmissionColor";
    static constexpr engine::Color Emission{0.5f, 0.5f, 0.5f, 0.5f};
    static void Describe(engine::TypeBuilder<SetEmissive>& type);

protected:
    void OnStart() override;
};

/// Makes its material the scene's sky when its object starts.
class SetSkybox : public engine::Component {
public:
    std::shared_ptr<engine::Material> skybox;
    static void Describe(engine::TypeBuilder<SetSkybox>& type);

protected:
    void OnStart() override;
};

/// Loads a menu model's mesh only once it first comes into a camera's view, in place of its stand-in renderer.
class LoadMeshOnVisible : public engine::Component {
public:
    engine::Ref<engine::Renderer> myRenderer;
    engine::Ref<engine::MeshRenderer> targetFilter;
    std::string meshPath;
    std::string prefix = "BakedData/MenuModels2/VOX_";
    static void Describe(engine::TypeBuilder<LoadMeshOnVisible>& type);

protected:
    void OnBecameVisible() override;
};

/// Combines the object's children into static render batches when asked; nothing per frame.
class ObjectsToMirror : public engine::Component {
public:
    /// The number of batches made.
    int Batch();
    static void Describe(engine::TypeBuilder<ObjectsToMirror>& type);
};

/// The more-games page, switched off in this game.
class MoreGamesBehaviour {
public:
    static void ShowMoreGames();
};

/// Drops the frame rate while the game is in the background and restores it a frame after it comes back.
class OmbrelFocusFix : public engine::Component {
public:
    static constexpr int BackgroundFrameRate = 30;
    static constexpr int ForegroundFrameRate = 60;
    static void Describe(engine::TypeBuilder<OmbrelFocusFix>& type);

protected:
    void OnFocus(bool focused) override;

private:
    engine::Routine RestoreNextFrame();
};

/// Takes the chosen axes of another object's local rotation, after every frame's updates.
class FolowObjectRotation : public engine::Component {
public:
    engine::Ref<engine::Transform> anchor;
    bool axisX = false;
    bool axisY = false;
    bool axisZ = false;
    /// Each angle of the object's own, the anchor's where its axis is chosen, in degrees from 0 to 360.
    static engine::Vector3 Follow(engine::Vector3 own, engine::Vector3 anchorAngles, bool x, bool y, bool z);
    static void Describe(engine::TypeBuilder<FolowObjectRotation>& type);

protected:
    void OnLateFrame() override;
};

/// Turns its object to face the car's camera, every frame.
class LookAtCamera : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LookAtCamera>& type);

protected:
    void OnFrame() override;
};

/// Gives its object the car camera's rotation, every frame.
class RotateAsCamera : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RotateAsCamera>& type);

protected:
    void OnFrame() override;
};

} // namespace holdvane
