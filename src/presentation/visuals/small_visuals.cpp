/*
 * Small scene components that mostly turn time, distance or sound into one visible value: flare
 * brightness, light intensity, a material parameter, or a rotation. Most of them find their light,
 * flare or camera themselves and stay idle while it is missing. The lens flare waits for the level
 * to load before it knows its camera, and the visualiser reads the audio spectrum again each frame
 * and passes one band on to a material. The button at the end owns a render texture that exists
 * only between its enable and disable calls.
 */
#include "presentation/visuals/small_visuals.h"

#include "engine/audio/audio.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/flare.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effect.h"
#include "match/game_manager.h"
#include "menus/widgets/auto.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

/// Rises from 0 to 1 in `duration` seconds and falls back in the next `duration`.
float Wave(float duration, float time) {
    // With a duration of 2, a time of 3 gives 1.5, which folds back to 0.5. A duration of 0 or
    // less gives a steady 0 instead of a division by zero.
    return duration > 0 ? engine::PingPong(time / duration, 1) : 0;
}

} // namespace

// Lens flares.

float LensFlareController::DistanceFactor(float distance) {
    // Full strength up to 25 units, then a straight fall to 0 at 150: a distance of 75 gives 1 -
    // 50 / 125 = 0.6. The cap at 150 keeps the factor from going negative.
    return distance < 25 ? 1.f : 1 - (std::min(distance, 150.f) - 25) / 125;
}

// `facing` runs from -1 to 1 and is moved to 0 to 1 for the curve, so a sideways flare at 0 reads
// the curve at 0.5. Without a curve, a flare that points away is dark.
float LensFlareController::AngleFactor(float facing) const {
    return distribution ? distribution->Evaluate((facing + 1) / 2) : std::max(facing, 0.f);
}

void LensFlareController::OnStart() {
    if (!flare)
        flare = GetComponent<engine::Flare>();
    if (!flare) {
        SetEnabled(false);
        return;
    }
    // OnFrame overwrites the brightness, so the authored value is taken once here; scaling the
    // current value instead would compound from frame to frame.
    baseValue = flare->brightness;
    if (cameraTransform)
        return;
    // The match may not exist yet. In that case the flare first waits for the match to appear and
    // subscribes to its level load from there. A camera that is already set needs neither.
    if (const auto match = GameManager::Instance())
        match->LevelLoaded.Add(this, &LensFlareController::OnLevelLoaded);
    else
        GameManager::InstanceInit.Add(
            this, [this](GameManager& match) { match.LevelLoaded.Add(this, &LensFlareController::OnLevelLoaded); });
}

void LensFlareController::OnLevelLoaded() {
    if (const auto& cameras = CameraSettingsManager::Instance().CarCamera())
        cameraTransform = cameras->GetTransform();
}

// Until a camera is known, the flare keeps its authored brightness.
void LensFlareController::OnFrame() {
    if (!cameraTransform || !flare)
        return;
    const float distance = engine::Distance(cameraTransform->Position(), GetTransform().Position());
    // Compares the two view directions and not the line between the objects. Opposite directions
    // have a dot product of -1 and give 1, the flare looking towards the viewer; equal directions
    // give -1.
    const float facing = -engine::Dot(GetTransform().Forward(), cameraTransform->Forward());
    flare->brightness = AngleFactor(facing) * DistanceFactor(distance) * baseValue * strength;
}

// Clears both places OnStart may have subscribed to, since either callback would otherwise reach a
// destroyed flare.
void LensFlareController::OnDestroy() {
    GameManager::InstanceInit.RemoveAll(this);
    if (const auto match = GameManager::Instance())
        match->LevelLoaded.RemoveAll(this);
}

void LensFlareController::Describe(engine::TypeBuilder<LensFlareController>& type) {
    type.Base<engine::Component>();
    type.Field("flare", &LensFlareController::flare);
    type.Field("strength", &LensFlareController::strength);
    type.Field("distribution", &LensFlareController::distribution);
}

// Looping effects.

void LoopEffect::OnEnable() {
    // The handle is kept so that OnDisable can end the loop. Each enabling starts a new one, which
    // waits out `delay` again.
    LoopInstance = StartRoutine(Loop());
}

engine::Routine LoopEffect::Loop() {
    co_await engine::RealSeconds(delay);
    while (true) {
        for (const auto& effect : effects)
            if (effect)
                effect->Play();
        // The interval counts from the moment the effects were started and does not wait for them
        // to finish, so a long effect can be told to play again while it is still running.
        co_await engine::RealSeconds(interval);
    }
}

void LoopEffect::OnDisable() {
    // The loop ends before the effects are stopped, so it cannot start them again afterwards.
    LoopInstance.Stop();
    for (const auto& effect : effects)
        if (effect)
            effect->Stop();
}

void LoopEffect::Describe(engine::TypeBuilder<LoopEffect>& type) {
    type.Base<engine::Component>();
    type.Field("effects", &LoopEffect::effects);
    type.Field("delay", &LoopEffect::delay);
    type.Field("interval", &LoopEffect::interval);
}

// Facing the camera.

void Billboard::OnLateFrame() {
    // The search repeats each late frame until a tagged object with a camera below it turns up, so
    // the camera may appear later than the billboard.
    if (!carCamera)
        if (const auto holder = engine::Scenes::FindWithTag(cameraTag))
            carCamera = holder->GetComponentInChildren<engine::Camera>();
    if (!carCamera)
        return;
    const engine::Transform& view = carCamera->GetTransform();
    // Copies the camera's orientation and does not aim at its position, so billboards that share a
    // camera stay parallel to one another wherever they stand.
    GetTransform().SetRotation(engine::LookRotation(view.Forward(), view.Up()));
}

void Billboard::Describe(engine::TypeBuilder<Billboard>& type) {
    type.Base<engine::Component>();
    type.Field("cameraTag", &Billboard::cameraTag);
}

void RendererVisibility::Describe(engine::TypeBuilder<RendererVisibility>& type) {
    type.Base<engine::Component>();
}

// Pulsing lights.

void FlareBrightnessAnimation::OnCreate() {
    if (!light)
        light = GetComponent<engine::Light>();
    if (light)
        light->color = ColorA;
    nextCheck = engine::Time::Now() + 0.2f;
}

void FlareBrightnessAnimation::OnEnable() {
    if (light)
        light->SetEnabled(true);
}

void FlareBrightnessAnimation::OnDisable() {
    if (light)
        light->SetEnabled(false);
}

void FlareBrightnessAnimation::OnFrame() {
    if (!light)
        return;
    const float now = engine::Time::Now();
    // `max` is added to the time and is no upper limit: it shifts the phase in seconds, so lights
    // with different values pulse out of step. The peak is set by the factor 3.
    light->intensity = 3 * AutoEase::SineInOut(Wave(duration, now + max));
    // The colour changes only while the light is dark, so that nobody sees it jump.
    if (light->intensity < 0.1f && now > nextCheck) {
        const bool wasSet = colorSwitch;
        colorSwitch = !colorSwitch;
        light->color = wasSet ? ColorA : ColorB;
        nextCheck = now + 0.2f;
    }
}

void FlareBrightnessAnimation::Describe(engine::TypeBuilder<FlareBrightnessAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("light", &FlareBrightnessAnimation::light);
    type.Field("duration", &FlareBrightnessAnimation::duration);
    type.Field("max", &FlareBrightnessAnimation::max);
    type.Field("ColorA", &FlareBrightnessAnimation::ColorA);
    type.Field("ColorB", &FlareBrightnessAnimation::ColorB);
}

void LightIntensityAnimation::OnCreate() {
    light = GetComponent<engine::Light>();
    if (!light)
        SetEnabled(false);
}

void LightIntensityAnimation::OnFrame() {
    // One rise and fall takes 2 seconds. With min 1 and max 3, the intensity is 2 at time 0.5 and
    // 3 at time 1. The wave depends on the game clock alone, so lights with this component pulse
    // together.
    if (light)
        light->intensity = min + (max - min) * std::clamp(AutoEase::SineInOut(Wave(1, engine::Time::Now())), 0.f, 1.f);
}

void LightIntensityAnimation::Describe(engine::TypeBuilder<LightIntensityAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("min", &LightIntensityAnimation::min);
    type.Field("max", &LightIntensityAnimation::max);
}

// Music visualiser -------------------------------------------------------------------------------------------------

namespace {

constexpr int SpectrumSize = 8192; ///< values of one spectrum read
constexpr float QuietestLevel = 0.01f;

// Gives 31 adjoining bands, from 40 to 2500 Hz. After the first, a step of 20 gives 61 to 80, 81
// to 100 and so on up to 300, then a step of 50 starts with 301 to 350. Each limit lies a whole
// number of steps above the one before; a limit that did not would move the edges of the bands
// that follow.
std::vector<Visualizer::Band> MakeBands() {
    std::vector<Visualizer::Band> bands{{40, 60}};
    // Each step size runs up to its limit: 20 Hz to 300, 50 to 700, 100 to 1000, 200 to 2000, 250 to 2500.
    const std::pair<int, int> steps[] = {{20, 300}, {50, 700}, {100, 1000}, {200, 2000}, {250, 2500}};
    int lower = 61;
    for (const auto& [step, limit] : steps)
        for (int upper = lower - 1 + step; upper <= limit; upper += step) {
            bands.push_back({lower, upper});
            lower = upper + 1;
        }
    return bands;
}

} // namespace

const std::vector<Visualizer::Band>& Visualizer::Bands() {
    static const std::vector<Band> bands = MakeBands();
    return bands;
}

// Adds up the values that fall into each band, then scales the sums against the quietest and
// loudest band of this same read. The scaled values therefore show the shape of the sound and not
// its volume. The result has one entry per band even when `binWidth` is unusable.
std::vector<Visualizer::SpectrumData> Visualizer::Measure(std::span<const float> values, float binWidth) {
    const auto& bands = Bands();
    std::vector<SpectrumData> result(bands.size());
    if (binWidth <= 0)
        return result;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        result[i].index = static_cast<int>(i);
        // Rounding outwards lets neighbours share an edge value. With a width of 5, the band 40 to
        // 60 takes values 8 to 12, and the band from 61 starts at 12 again. Values past the end of
        // the data are left out of the sum.
        const auto first = static_cast<std::size_t>(std::floor(static_cast<float>(bands[i].lower) / binWidth));
        const auto last = static_cast<std::size_t>(std::ceil(static_cast<float>(bands[i].upper) / binWidth));
        for (std::size_t bin = first; bin <= last && bin < values.size(); ++bin)
            result[i].data += values[bin];
    }
    const auto [low, high] =
        std::minmax_element(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.data < b.data; });
    const float lo = low->data, hi = high->data;
    // With sums from 2 to 6, a band at 3 gets 0.25 and the quietest gets 0.01 instead of 0. When
    // the sums are all equal, as in silence, each band gets 0.01 and the division by zero is
    // avoided.
    for (SpectrumData& band : result)
        band.dataNormalized = hi > lo ? std::clamp((band.data - lo) / (hi - lo), QuietestLevel, 1.f) : QuietestLevel;
    return result;
}

void Visualizer::OnStart() {
    instance = *this;
    // The buffer needs its size before Compute hands it to the audio read. Computing at once means
    // the band list is filled before the first frame.
    spectrum.assign(SpectrumSize, 0.f);
    Compute();
}

void Visualizer::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void Visualizer::OnFrame() {
    Compute();
}

void Visualizer::Compute() {
    // A failed read counts as silence, so the bands do not stay frozen at the last sound.
    if (!engine::Audio::GetSpectrumData(spectrum, 0, engine::FftWindow::BlackmanHarris))
        std::fill(spectrum.begin(), spectrum.end(), 0.f);
    spectrumDataList = Measure(spectrum, static_cast<float>(engine::Audio::OutputSampleRate()) / SpectrumSize);
    // SetRange is an index into the bands, 0 for 40 to 60 Hz. An index outside the list leaves the
    // material as it is.
    if (material && SetRange >= 0 && static_cast<std::size_t>(SetRange) < spectrumDataList.size())
        material->SetFloat("_Music", spectrumDataList[static_cast<std::size_t>(SetRange)].dataNormalized);
}

void Visualizer::SpectrumData::Describe(engine::TypeBuilder<SpectrumData>& type) {
    type.Field("index", &SpectrumData::index);
    type.Field("data", &SpectrumData::data);
    type.Field("dataNormalized", &SpectrumData::dataNormalized);
}

void Visualizer::Describe(engine::TypeBuilder<Visualizer>& type) {
    type.Base<engine::Component>();
    type.Field("material", &Visualizer::material);
    type.Field("SetRange", &Visualizer::SetRange);
}

// A camera on a button -----------------------------------------------------------------------------------------------

void VoxelUIButton::EnableCamera() {
    if (!camera)
        return;
    // Each side is at least 1 pixel, so a resolution of 0 or a fraction below 1 still makes a
    // valid texture.
    canvas = std::make_shared<engine::RenderTexture>(std::max(1, static_cast<int>(resolution.x)),
                                                     std::max(1, static_cast<int>(resolution.y)), 16);
    // The texture is attached before the camera is switched on, and DisableCamera detaches it only
    // after switching the camera off, so these calls do not leave the camera running without its
    // target.
    camera->targetTexture = canvas;
    camera->SetEnabled(true);
    if (target)
        target->SetTexture(canvas);
}

// Each part is checked on its own, so a missing camera or image does not keep the texture from
// being released. The texture goes last, once the camera and the image have let go of it. A
// repeated call finds no canvas and releases nothing.
void VoxelUIButton::DisableCamera() {
    if (camera) {
        camera->SetEnabled(false);
        camera->targetTexture = {};
    }
    if (target)
        target->SetTexture({});
    if (canvas)
        canvas->Release();
    canvas.reset();
}

// Covers a button destroyed while its camera is still on; after DisableCamera the canvas is null
// and there is nothing left to do.
void VoxelUIButton::OnDestroy() {
    // The camera or the image may still hold the picture; its memory on the graphics card goes with the button.
    if (canvas)
        canvas->Release();
}

void VoxelUIButton::Describe(engine::TypeBuilder<VoxelUIButton>& type) {
    type.Base<engine::Component>();
    type.Field("camera", &VoxelUIButton::camera);
    type.Field("target", &VoxelUIButton::target);
    type.Field("resolution", &VoxelUIButton::resolution);
    type.Command("EnableCamera", &VoxelUIButton::EnableCamera);
    type.Command("DisableCamera", &VoxelUIButton::DisableCamera);
}

} // namespace holdvane
