/*
 * Turns the states of a car body's lamp attachments into two real lights. TrackLamps collects the
 * lamps and subscribes to their state changes; every change recomputes the light concerned from
 * all its lamps. Lights are made from templates on first need, as children of the car. The brake
 * light's strength comes separately through SetBreakLightIntensity, which BrakeLights calls each
 * frame, and the head light's from the night or day setting.
 */
#include "vehicle/visuals/car_lights.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/light.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/small_visuals.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/attachments/state_change_event.h"
#include "voxel/storage/volume.h"

#include <algorithm>

namespace holdvane {

namespace {

// Strength and reach of the head light, by night and by day.
constexpr float nightIntensity = 2.25f, nightRange = 100;
constexpr float dayIntensity = 1.7f, dayRange = 60;

} // namespace

// The car reference has to be set before TrackLamps, which reads the body from it.
void CarLights::OnCreate() {
    car = GetComponent<CarVoxelCollision>();
    TrackLamps();
    GameplayVisualSettings::SettingsApplied.Add(this, &CarLights::RefreshHeadlights);
    SetLights();
}

// Waits only if the search in OnCreate found no lamp of either kind.
void CarLights::OnStart() {
    if (headlightTrackers.empty() && brakelightTrackers.empty())
        StartRoutine(WaitForLamps());
}

engine::Routine CarLights::WaitForLamps() {
    // The lamps are the body's attachments, made as its chunks are first built.
    for (int frame = 0; frame < lampSearchFrames; ++frame) {
        co_await engine::NextFrame();
        // The first lamp of either kind ends the wait.
        if (TrackLamps())
            break;
    }
    SetLights();
}

// May be called repeatedly: the listed check keeps a lamp from being stored, and its event
// subscribed, twice. The result also counts lamps found by earlier calls.
bool CarLights::TrackLamps() {
    const engine::Ref<Volume> body = car ? car->carBody : GetComponentInChildren<Volume>();
    if (!body)
        return false;
    // Inactive objects are included so that lamps that are switched off are followed too.
    for (const auto& lamp : body->GetComponentsInChildren<StateChangeEvent>(engine::Inactive::Include)) {
        const std::string& name = lamp->Object().Name();
        const auto listed = [&](const auto& trackers) {
            return std::find(trackers.begin(), trackers.end(), lamp) != trackers.end();
        };
        if (name == "BrakeLight(Clone)" && !listed(brakelightTrackers)) {
            brakelightTrackers.push_back(lamp);
            lamp->OnStateChanged.Add(this, &CarLights::SetBrakelights);
        } else if (name == "HeadLight(Clone)" && !listed(headlightTrackers)) {
            headlightTrackers.push_back(lamp);
            lamp->OnStateChanged.Add(this, &CarLights::SetHeadlights);
        }
    }
    for (const auto& flare : body->GetComponentsInChildren<FlareBrightnessAnimation>(engine::Inactive::Include))
        if (std::find(lightAnimations.begin(), lightAnimations.end(), flare) == lightAnimations.end())
            lightAnimations.push_back(flare);
    return !headlightTrackers.empty() || !brakelightTrackers.empty();
}

// The settings event is static and the lamps are separate objects, so either could still call into
// this component after its end. Lamps already gone are skipped.
void CarLights::OnDestroy() {
    GameplayVisualSettings::SettingsApplied.RemoveAll(this);
    for (const auto& lamp : headlightTrackers)
        if (lamp)
            lamp->OnStateChanged.RemoveAll(this);
    for (const auto& lamp : brakelightTrackers)
        if (lamp)
            lamp->OnStateChanged.RemoveAll(this);
}

void CarLights::SetActive(bool value) {
    Active = value;
    SetLights();
}

void CarLights::SetLights() {
    // The argument carries no meaning: both handlers take a bool to fit the lamp event, ignore it
    // and read the lamps' states afresh.
    SetHeadlights(true);
    SetBrakelights(true);
    for (const auto& flare : lightAnimations)
        if (flare)
            flare->SetEnabled(Active);
}

// A lamp that is gone or dark adds nothing, and the callers read a zero sum as no lamp being lit.
engine::Vector3 CarLights::LitSum(const std::vector<engine::Ref<StateChangeEvent>>& lamps) const {
    engine::Vector3 sum(0);
    for (const auto& lamp : lamps)
        if (lamp && lamp->State())
            sum += GetTransform().InverseTransformPoint(lamp->GetTransform().Position());
    return sum;
}

// Null when the template is not found or has no light on it. The light hangs from the car's
// transform, so the car-local positions from LitSum can be set on it directly.
engine::Ref<engine::Light> CarLights::MakeLight(const std::string& path, bool backwards) {
    const engine::Ref<engine::SceneObject> original = engine::Resources::LoadTemplate(path);
    if (!original)
        return {};
    engine::SceneObject& made = engine::Instantiate(*original, {.parent = &GetTransform()});
    made.GetTransform().SetLocalPosition(engine::Vector3(0));
    made.GetTransform().SetLocalRotation(engine::FromEuler(0, backwards ? 180.f : 0.f, 0));
    return made.GetComponent<engine::Light>();
}

void CarLights::SetHeadlights(bool) {
    if (headlightTrackers.empty())
        return;
    const engine::Vector3 sum = LitSum(headlightTrackers);
    // Made only once a lamp is known. If that fails the reference stays null and the next call
    // tries again.
    if (!HeadLight) {
        HeadLight = MakeLight(headLightPrefab, false);
        // A settings change before this point found no light to adjust, so the current night or
        // day values are applied now.
        RefreshHeadlights();
    }
    if (!HeadLight)
        return;
    const bool lit = Active && engine::SquaredLength(sum) > 0;
    HeadLight->SetEnabled(lit);
    // Over all lamps, not only the lit ones: the light dims towards the middle as its lamps go.
    if (lit)
        HeadLight->GetTransform().SetLocalPosition(sum / static_cast<float>(headlightTrackers.size()));
}

void CarLights::SetBrakelights(bool) {
    if (brakelightTrackers.empty())
        return;
    const engine::Vector3 sum = LitSum(brakelightTrackers);
    if (!BrakeLight) {
        BrakeLight = MakeLight(brakeLightPrefab, true);
        if (BrakeLight) {
            // Read once, before SetBreakLightIntensity first overwrites the intensity; read later,
            // it would already be scaled.
            startIntensity = BrakeLight->intensity;
            brakeInitialized = true;
        }
    }
    if (!BrakeLight)
        return;
    const bool lit = Active && engine::SquaredLength(sum) > 0;
    BrakeLight->SetEnabled(lit);
    // Two lamps at x -0.6 and 0.6, both at z -2, put the light at x 0, z -2.3. With only the right
    // one lit the sum is halved all the same: x 0.3, z -1.3.
    if (lit)
        BrakeLight->GetTransform().SetLocalPosition(sum / static_cast<float>(brakelightTrackers.size()) +
                                                    engine::Vector3(0, 0, -brakeLightOffset));
    // Brings in a strength that was set before the light existed.
    SetBreakLightIntensity(BreakLightIntensity);
}

// The value is kept even without a light, for SetBrakelights to apply once it has made one.
void CarLights::SetBreakLightIntensity(float value) {
    BreakLightIntensity = value;
    if (!BrakeLight)
        return;
    BrakeLight->intensity = value * startIntensity;
    // The limit is on the scaled intensity: with a startIntensity of 2, a value of 0.004 gives
    // 0.008, which is below it.
    BrakeLight->SetEnabled(BrakeLight->intensity > 0.01f);
}

void CarLights::RefreshHeadlights() {
    if (!HeadLight)
        return;
    const bool night = GameplayVisualSettings::IsNight();
    HeadLight->intensity = night ? nightIntensity : dayIntensity;
    HeadLight->range = night ? nightRange : dayRange;
}

void CarLights::Describe(engine::TypeBuilder<CarLights>& type) {
    type.Base<engine::Component>();
    type.Field("headLightPrefab", &CarLights::headLightPrefab);
    type.Field("brakeLightPrefab", &CarLights::brakeLightPrefab);
    type.Field("Active", &CarLights::Active);
    type.Field("BreakLightIntensity", &CarLights::BreakLightIntensity);
    type.Command("SetActive", &CarLights::SetActive);
}

} // namespace holdvane
