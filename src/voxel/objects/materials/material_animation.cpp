/*
 * Drives shader properties of groups of materials, one group and one coroutine per id. Initialize
 * finds or creates the controller for an id and adds the material to its list; creating it also
 * starts Animate on the engine host. Animate turns the settings into timers and setter closures,
 * then each frame feeds every timer's progress to its closures, which write into all materials of
 * the shared list. Deinitialize removes a material and stops the controller once the list is
 * empty. The registry is static and takes no lock, so these calls belong on the thread that runs
 * the routine.
 */
#include "voxel/objects/materials/material_animation.h"

#include "engine/core/routine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "level/scripting/custom_ease.h"
#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>

namespace holdvane {

namespace {

// State shared by the registry and the routine of one id. The setter closures hold the same list
// object, so it must be edited in place: a material added later is then animated from the next
// pass on, while a replaced list would never reach them.
struct Controller {
    std::shared_ptr<MaterialList> materials = std::make_shared<MaterialList>();
    engine::Routine animation;
    // Stop request from Deinitialize, read by the routine when it next resumes.
    bool running = true;
};

// One registry for all configurations. Two configurations using the same id share the first one's
// controller, and the settings of the second are not played while it exists.
std::map<std::string, std::shared_ptr<Controller>>& Controllers() {
    static std::map<std::string, std::shared_ptr<Controller>> controllers;
    return controllers;
}

// Initialize and Deinitialize both resolve the id here, so a material registered with an empty id
// must keep its name until it is removed, or the lookup misses its controller.
std::string IdOf(const engine::Material& material, std::string id) {
    if (!id.empty())
        return id;
    return material.Name().empty() ? MaterialControllerConfig::defaultName : material.Name();
}

struct Running {
    std::unique_ptr<Velmoran::ProgressOverTime> timer;
    std::vector<std::function<float(float)>> functions;
};

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the configuration or the id could dangle after the first suspension.
engine::Routine Animate(std::string id, std::weak_ptr<Controller> weak,
                        std::vector<MaterialAnimationSettings> settings) {
    std::vector<Running> timers;
    if (const auto controller = weak.lock())
        for (const MaterialAnimationSettings& entry : settings) {
            Running running;
            running.functions = entry.InitFuncs(controller->materials);
            running.timer = entry.timerData.GetTimer(VoxelCollector::TimerPool());
            running.timer->StartTimer();
            timers.push_back(std::move(running));
        }
    // Starts true so that at least one pass writes values. It then tells the next pass whether a
    // timer was still going.
    bool running = true;
    while (true) {
        // This strong pointer stays in scope across the wait below, so erasing the registry entry
        // does not by itself end the routine; the controller's running flag does.
        const auto controller = weak.lock();
        if (!running || !controller || !controller->running) {
            // The id may already belong to a newer controller, if the last material left and
            // another was registered before this routine resumed. Comparing pointers keeps that
            // entry. The contains test comes first because operator[] would insert a missing id.
            if (controller && Controllers().contains(id) && Controllers()[id] == controller)
                Controllers().erase(id);
            co_return;
        }
        running = false;
        for (Running& each : timers) {
            each.timer->CalculateProgress();
            // Values are written before the timer is asked whether it is finished, so the pass in
            // which it finishes still writes its progress.
            for (const auto& function : each.functions)
                function(each.timer->Progress());
            // A timer that gives no answer counts as still going and keeps the routine alive.
            if (each.timer->InProgress().value_or(true))
                running = true;
        }
        co_await engine::NextFrame();
    }
}

// Builds the closure the derived classes return. The easer, the property id and the write functor
// with its bounds are captured now, so later edits to the animation data do not reach a running
// animation. Null materials are skipped. returnEased changes only the returned number, which
// Animate ignores.
template <class Write>
std::function<float(float)> Setter(std::shared_ptr<const MaterialList> materials, Write write, bool returnEased,
                                   const MaterialAnimationData& data) {
    std::function<float(float)> ease = data.ease ? data.ease->GetEaser() : [](float t) { return t; };
    return [materials = std::move(materials), write, returnEased, ease = std::move(ease), id = data.ID](float x) {
        const float e = ease(x);
        for (const auto& material : *materials)
            if (material)
                write(*material, id, e);
        return returnEased ? e : x;
    };
}

} // namespace

MaterialAnimationData::MaterialAnimationData() : ease(std::make_shared<CustomEase>()) {}

std::function<float(float)> MaterialAnimationData::SetValueFunc(std::shared_ptr<const MaterialList>) const {
    static const std::function<float(float)> nothing = [](float x) { return x; };
    return nothing;
}

std::function<float(float)> TextureAnimationData::SetValueFunc(std::shared_ptr<const MaterialList> materials) const {
    return Setter(
        std::move(materials),
        [a = minScale, b = maxScale, c = minOffset, d = maxOffset](engine::Material& m, const std::string& id,
                                                                   float e) {
            // With minScale 1, maxScale 3 and an eased progress of 0.5, the scale written is 2.
            const engine::Vector2 scale = a + (b - a) * e, offset = c + (d - c) * e;
            m.SetVector(id + "_ST", {scale.x, scale.y, offset.x, offset.y});
        },
        false, *this);
}

std::function<float(float)> FloatAnimationData::SetValueFunc(std::shared_ptr<const MaterialList> materials) const {
    return Setter(
        std::move(materials),
        [a = minValue, b = maxValue](engine::Material& m, const std::string& id, float e) {
            m.SetFloat(id, a + (b - a) * e);
        },
        false, *this);
}

std::function<float(float)> ColorAnimationData::SetValueFunc(std::shared_ptr<const MaterialList> materials) const {
    return Setter(
        std::move(materials),
        [a = minValue, b = maxValue, h0 = minHDR, h1 = maxHDR](engine::Material& m, const std::string& id, float e) {
            // Colour and boost are interpolated separately and then multiplied, so the result is
            // not linear in progress when both change. Red from 0 to 1 with a boost from 1 to 3
            // gives 0.5 * 2 = 1 at the midpoint and 3 at the end.
            const float boost = h0 + (h1 - h0) * e;
            m.SetColor(id, engine::Color((a.r + (b.r - a.r) * e) * boost, (a.g + (b.g - a.g) * e) * boost,
                                         (a.b + (b.b - a.b) * e) * boost, (a.a + (b.a - a.a) * e) * boost));
        },
        true, *this);
}

std::function<float(float)> VectorAnimationData::SetValueFunc(std::shared_ptr<const MaterialList> materials) const {
    return Setter(
        std::move(materials),
        [a = minValue, b = maxValue](engine::Material& m, const std::string& id, float e) {
            m.SetVector(id, a + (b - a) * e);
        },
        false, *this);
}

// Null entries are dropped. The rest keep their order, so when two animations write the same
// property, the later one wins.
std::vector<std::function<float(float)>>
MaterialAnimationSettings::InitFuncs(const std::shared_ptr<const MaterialList>& materials) const {
    std::vector<std::function<float(float)>> functions;
    for (const auto& animation : animations)
        if (animation)
            functions.push_back(animation->SetValueFunc(materials));
    return functions;
}

void MaterialControllerConfig::Initialize(const std::shared_ptr<engine::Material>& material, std::string id) {
    if (!material)
        return;
    id = IdOf(*material, std::move(id));
    auto& controllers = Controllers();
    auto found = controllers.find(id);
    if (found == controllers.end()) {
        auto controller = std::make_shared<Controller>();
        found = controllers.emplace(id, controller).first;
        // Without a host the controller still records its materials, but nothing animates them.
        if (Velmoran::Core::EngineHost)
            controller->animation = Velmoran::Core::EngineHost->StartRoutine(Animate(id, controller, settings));
    }
    MaterialList& list = *found->second->materials;
    // A material is listed once however often it is registered, so a single Deinitialize removes
    // it.
    if (std::find(list.begin(), list.end(), material) == list.end())
        list.push_back(material);
}

void MaterialControllerConfig::Deinitialize(const std::shared_ptr<engine::Material>& material, std::string id) {
    if (!material)
        return;
    id = IdOf(*material, std::move(id));
    auto& controllers = Controllers();
    const auto found = controllers.find(id);
    if (found == controllers.end())
        return;
    MaterialList& list = *found->second->materials;
    list.erase(std::remove(list.begin(), list.end(), material), list.end());
    if (list.empty()) {
        // The flag is set before the erase, which invalidates the iterator and drops the
        // registry's reference. The routine may still hold the controller and sees the flag when
        // it resumes.
        found->second->running = false;
        controllers.erase(found);
    }
}

// The id is looked up as given, without falling back to a material name. The pointer is borrowed
// from the controller and should not be kept once that may have ended.
const MaterialList* MaterialControllerConfig::MaterialsOf(const std::string& id) {
    const auto found = Controllers().find(id);
    return found == Controllers().end() ? nullptr : found->second->materials.get();
}

void MaterialAnimationData::Describe(engine::TypeBuilder<MaterialAnimationData>& type) {
    type.Field("ID", &MaterialAnimationData::ID);
    type.Field("ease", &MaterialAnimationData::ease);
}
void TextureAnimationData::Describe(engine::TypeBuilder<TextureAnimationData>& type) {
    type.Base<MaterialAnimationData>();
    type.Field("minScale", &TextureAnimationData::minScale);
    type.Field("maxScale", &TextureAnimationData::maxScale);
    type.Field("minOffset", &TextureAnimationData::minOffset);
    type.Field("maxOffset", &TextureAnimationData::maxOffset);
}
void FloatAnimationData::Describe(engine::TypeBuilder<FloatAnimationData>& type) {
    type.Base<MaterialAnimationData>();
    type.Field("minValue", &FloatAnimationData::minValue);
    type.Field("maxValue", &FloatAnimationData::maxValue);
}
void ColorAnimationData::Describe(engine::TypeBuilder<ColorAnimationData>& type) {
    type.Base<MaterialAnimationData>();
    type.Field("minValue", &ColorAnimationData::minValue);
    type.Field("maxValue", &ColorAnimationData::maxValue);
    type.Field("minHDR", &ColorAnimationData::minHDR);
    type.Field("maxHDR", &ColorAnimationData::maxHDR);
}
void VectorAnimationData::Describe(engine::TypeBuilder<VectorAnimationData>& type) {
    type.Base<MaterialAnimationData>();
    type.Field("minValue", &VectorAnimationData::minValue);
    type.Field("maxValue", &VectorAnimationData::maxValue);
}
void MaterialAnimationSettings::Describe(engine::TypeBuilder<MaterialAnimationSettings>& type) {
    type.Field("manual", &MaterialAnimationSettings::manual);
    type.Field("timerData", &MaterialAnimationSettings::timerData);
    type.Field("animations", &MaterialAnimationSettings::animations);
}
void MaterialControllerConfig::Describe(engine::TypeBuilder<MaterialControllerConfig>& type) {
    type.Base<engine::Asset>();
    type.Field("settings", &MaterialControllerConfig::settings);
}

} // namespace holdvane
