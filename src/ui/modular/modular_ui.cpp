/*
 * Builds a tree of UI modules from nested configurations and resizes them to named size variants.
 * The controller instantiates the tree when it is created, lists every module under its ID and
 * gives it a back reference, without which a module neither resizes nor registers its submodules.
 * A size request passes from the controller to the module, which eases its rectangle in a
 * coroutine run on the controller's TimingUpdate. Steps of that coroutine ask for a layout
 * refresh, which the controller carries out in OnFrame.
 */
#include "ui/modular/modular_ui.h"

#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "framework/logging/log.h"
#include "menus/widgets/auto.h"

#include <cmath>

namespace Velmoran::ModularUI {

void UIModuleSizeVariant::Describe(engine::TypeBuilder<UIModuleSizeVariant>& type) {
    type.Field("ID", &UIModuleSizeVariant::ID);
    type.Field("width", &UIModuleSizeVariant::width);
    type.Field("height", &UIModuleSizeVariant::height);
    type.Field("disableFitter", &UIModuleSizeVariant::disableFitter);
}

void UIModuleConfig::Describe(engine::TypeBuilder<UIModuleConfig>& type) {
    type.Base<engine::Asset>();
    type.Field("Module", &UIModuleConfig::Module);
    type.Field("SizeVariants", &UIModuleConfig::SizeVariants);
    type.Field("NestedModules", &UIModuleConfig::NestedModules);
    type.Field("DefaultSizeVariant", &UIModuleConfig::DefaultSizeVariant);
}

// Module.

void UIModule::Describe(engine::TypeBuilder<UIModule>& type) {
    type.Base<engine::Component>();
    type.Field("ID", &UIModule::ID);
    type.Field("NestedTransform", &UIModule::NestedTransform);
    type.Field("SubModules", &UIModule::SubModules);
}

// Each of the three may be absent from the object, so code that uses them checks the reference
// first.
void UIModule::OnCreate() {
    rectTransform = GetComponent<engine::RectTransform>();
    layoutGroup = GetComponent<engine::LayoutGroup>();
    contentSizeFitter = GetComponent<engine::ContentSizeFitter>();
}

// Registers the modules listed by hand in SubModules with the same controller as this one. Without
// a controller there is nothing to register with, so the module must have been added before it
// starts.
void UIModule::OnStart() {
    ModularUIController* owner = controller.Get();
    if (!owner)
        return;
    for (const engine::Ref<UIModule>& sub : SubModules)
        if (UIModule* module = sub.Get()) {
            module->Parent = this;
            owner->AddModule(*module);
        }
    owner->MarkForRefresh();
}

// Follows the Parent links rather than the scene hierarchy and starts above this module, so its
// own layout group is not considered. Null when no ancestor has one.
engine::LayoutGroup* UIModule::ParentLayoutGroup() const {
    for (const UIModule* above = Parent.Get(); above; above = above->Parent.Get())
        if (engine::LayoutGroup* group = above->layoutGroup.Get())
            return group;
    return nullptr;
}

// An unknown variant name leaves the module as it is, so one name can be sent to modules that do
// not all define it.
void UIModule::SetSize(const std::string& variantName, float time) {
    // A module placed by hand may have no configuration of its own.
    if (!Config)
        return;
    const auto found = std::find_if(Config->SizeVariants.begin(), Config->SizeVariants.end(),
                                    [&](const UIModuleSizeVariant& variant) { return variant.ID == variantName; });
    if (found == Config->SizeVariants.end())
        return;
    if (found->disableFitter)
        if (engine::ContentSizeFitter* fitter = contentSizeFitter.Get())
            fitter->SetEnabled(false);
    SetSize(found->width, found->height, time);
}

// A value of -1 keeps the current size on that axis: at 300 by 80, SetSize(-1, 120, t) aims for
// 300 by 120.
void UIModule::SetSize(int x, int y, float time) {
    engine::RectTransform* rect = rectTransform.Get();
    ModularUIController* owner = controller.Get();
    if (!rect || !owner || !owner->Host())
        return;
    const engine::Vector2 current = rect->Size();
    const engine::Vector2 target(x == -1 ? current.x : static_cast<float>(x),
                                 y == -1 ? current.y : static_cast<float>(y));
    if (target == current)
        return;
    // The latest routine is handed to the new one, which finishes it first, so overlapping
    // requests run in order instead of writing the rectangle against each other.
    ResizeInstance = owner->Host()->RunCoroutineOnInstance(Resize(target, time, ResizeInstance));
}

engine::Routine UIModule::Resize(engine::Vector2 target, float duration, engine::Routine previous) {
    // The one before is stepped here as well as by the scheduler, so it ends at double pace.
    while (previous && !previous.IsFinished()) {
        previous.Step();
        co_yield 0.f;
    }
    // Looked up only after the wait, since the rectangle may be gone by then. The start size is
    // also read here, so the easing begins where the previous resize ended.
    engine::RectTransform* rect = rectTransform.Get();
    if (!rect)
        co_return;
    const engine::Vector2 start = rect->Size();
    const bool changeX = start.x != target.x;
    const bool changeY = start.y != target.y;
    // Blends from start to target and leaves an axis already at its target unwritten. From 100 to
    // 300, t = 0.5 gives 200.
    const auto apply = [&](float t) {
        if (changeX)
            rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                            start.x + (target.x - start.x) * t);
        if (changeY)
            rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, start.y + (target.y - start.y) * t);
        if (ModularUIController* owner = controller.Get())
            owner->MarkForRefresh();
    };
    float progress = 0;
    // A duration of 0 skips the loop, which avoids dividing by zero and goes straight to the final
    // size. The last step may overshoot: with a duration of 0.5, progress of 0.52 gives a ratio of
    // 1.04, so the eased value is clamped.
    while (progress < duration) {
        progress += engine::Time::Delta();
        apply(std::clamp(holdvane::AutoEase::SineInOut(progress / duration), 0.f, 1.f));
        co_yield 0.f;
    }
    // The loop's last eased value need not be exactly 1, so the target is applied once more in
    // full.
    apply(1);
}

// Controller.

void ModularUIController::Describe(engine::TypeBuilder<ModularUIController>& type) {
    type.Base<engine::Component>();
    type.Field("Config", &ModularUIController::Config);
    type.Command("SetAllToDefaultSize", &ModularUIController::SetAllToDefaultSize);
    type.Command("ToggleSize", &ModularUIController::ToggleSize);
    type.Command("SetCompact", &ModularUIController::SetCompact);
    type.Command("SetFull", &ModularUIController::SetFull);
}

TimingUpdate* ModularUIController::Host() const {
    return host.Get();
}

void ModularUIController::OnCreate() {
    host = &Object().GetOrAddComponent<TimingUpdate>();
    // The tree is built once only. The fitters are gathered after it, so that those of the new
    // modules are included.
    if (!initialized) {
        initialized = true;
        BuildModules(Config, GetTransform(), *this, nullptr);
    }
    if (GetComponent<engine::LayoutGroup>())
        layoutGroup = GetComponent<engine::RectTransform>();
    sizeFitters = GetComponentsInChildren<engine::ContentSizeFitter>(engine::Inactive::Include);
}

// Creates the parent before its children and places them under its NestedTransform, or under the
// module itself when that is unset. A configuration without a Module drops its whole branch.
// Configurations must not nest themselves, directly or through others, or the recursion would not
// end.
void ModularUIController::BuildModules(const std::shared_ptr<UIModuleConfig>& config, engine::Transform& parent,
                                       ModularUIController& controller, UIModule* moduleParent) {
    if (!config || !config->Module)
        return;
    UIModule& module = engine::Instantiate(*config->Module, engine::Placement{&parent});
    module.Config = config;
    module.Parent = moduleParent;
    controller.AddModule(module);
    engine::Transform& inside = module.NestedTransform ? *module.NestedTransform : module.GetTransform();
    for (const std::shared_ptr<UIModuleConfig>& nested : config->NestedModules)
        BuildModules(nested, inside, controller, &module);
}

// Several modules may share an ID; the first creates the list and later ones join it. Each call
// appends, so a module should be added once.
void ModularUIController::AddModule(UIModule& module) {
    auto [entry, added] = moduleMap.try_emplace(module.ID);
    entry->second.emplace_back(&module);
    module.controller = this;
}

// Modules destroyed since they were added are left out, and an unknown ID gives an empty result.
std::vector<UIModule*> ModularUIController::Modules(const std::string& moduleID) const {
    std::vector<UIModule*> found;
    if (const auto entry = moduleMap.find(moduleID); entry != moduleMap.end())
        for (const engine::Ref<UIModule>& module : entry->second)
            if (UIModule* alive = module.Get())
                found.push_back(alive);
    return found;
}

void ModularUIController::SetModuleSize(const std::string& moduleID, const std::string& sizeVariantName, float time) {
    for (UIModule* module : Modules(moduleID))
        module->SetSize(sizeVariantName, time);
}

void ModularUIController::SetAllToSizeVariant(const std::string& sizeVariantName, float time) {
    for (const auto& [id, modules] : moduleMap)
        for (const engine::Ref<UIModule>& module : std::vector(modules))
            if (module)
                module->SetSize(sizeVariantName, time);
}

// Each module goes to the default named by its own configuration, without easing; modules that
// have none are skipped.
void ModularUIController::SetAllToDefaultSize() {
    for (const auto& [id, modules] : moduleMap)
        for (const engine::Ref<UIModule>& module : std::vector(modules))
            if (module && module->Config)
                module->SetSize(module->Config->DefaultSizeVariant, 0);
}

void ModularUIController::SetCompact() {
    SetAllToSizeVariant("Compact", 0.5f);
}

void ModularUIController::SetFull() {
    SetAllToSizeVariant("Full", 0.5f);
}

// The flag follows these toggles alone: SetCompact and SetFull do not change it when called
// directly.
void ModularUIController::ToggleSize() {
    isCompact = !isCompact;
    Log::Error(std::string("Set, compact: ") + (isCompact ? "True" : "False"));
    if (isCompact)
        SetCompact();
    else
        SetFull();
}

void ModularUIController::RefreshLayout() {
    // Cleared before the rebuild, so a request raised during it is kept for the next frame.
    runRefresh = false;
    if (engine::RectTransform* rect = layoutGroup.Get())
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

// However many resize steps ask for a refresh between two frames, a single rebuild covers them.
void ModularUIController::OnFrame() {
    if (runRefresh)
        RefreshLayout();
}

} // namespace Velmoran::ModularUI
