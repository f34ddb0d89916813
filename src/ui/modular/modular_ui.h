#pragma once

#include "engine/core/ordered_map.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/resources/asset.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class ContentSizeFitter;
class LayoutGroup;
class RectTransform;
class Transform;
} // namespace engine

namespace Velmoran {
class TimingUpdate;
}

namespace Velmoran::ModularUI {

class ModularUIController;
class UIModule;

/// One named size of a module; −1 keeps that side as it is.
struct UIModuleSizeVariant {
    std::string ID;
    int width = -1;  ///< canvas units
    int height = -1; ///< canvas units
    /// Switches the module's content size fitter off first, so that it does not undo the size.
    bool disableFitter = false;

    static void Describe(engine::TypeBuilder<UIModuleSizeVariant>& type);
};

/// How one module of a panel is built: the template to copy, its sizes and the modules built inside it.
struct UIModuleConfig : engine::Asset {
    engine::Ref<UIModule> Module;
    /// Searched in order.
    std::vector<UIModuleSizeVariant> SizeVariants;
    std::vector<std::shared_ptr<UIModuleConfig>> NestedModules;
    std::string DefaultSizeVariant;

    static void Describe(engine::TypeBuilder<UIModuleConfig>& type);
};

/// A rectangle of a modular panel that knows named sizes and eases between them. A switch made while another runs
/// waits for it, and hurries it on meanwhile.
class UIModule : public engine::Component {
public:
    /// To the first variant of that name; nothing when there is none.
    virtual void SetSize(const std::string& variantName, float time);
    /// −1 keeps a side. Nothing when the size is already so.
    virtual void SetSize(int x, int y, float time);
    /// The eased change over `duration` seconds of game time, after `previous` has ended.
    virtual engine::Routine Resize(engine::Vector2 target, float duration, engine::Routine previous);

    /// The layout group of the nearest module above that has one.
    engine::LayoutGroup* ParentLayoutGroup() const;
    engine::RectTransform* Rect() const { return rectTransform.Get(); }

    /// Several modules may share one.
    std::string ID = "Default";
    /// Where the modules built inside go; the module itself when empty.
    engine::Ref<engine::Transform> NestedTransform;
    /// Modules placed in the template itself rather than built from configuration.
    std::vector<engine::Ref<UIModule>> SubModules;
    engine::Ref<UIModule> Parent;
    std::shared_ptr<UIModuleConfig> Config;

    static void Describe(engine::TypeBuilder<UIModule>& type);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    friend class ModularUIController;

    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::LayoutGroup> layoutGroup;
    engine::Ref<engine::ContentSizeFitter> contentSizeFitter;
    engine::Ref<ModularUIController> controller;
    engine::Routine ResizeInstance;
};

/// A panel built at run time from a tree of module configurations, whose modules switch between named sizes while
/// the panel's layout keeps them in order.
class ModularUIController : public engine::Component {
public:
    /// Builds `config` under `parent`, and its nested modules inside it, registering each with the controller.
    static void BuildModules(const std::shared_ptr<UIModuleConfig>& config, engine::Transform& parent,
                             ModularUIController& controller, UIModule* moduleParent);

    void AddModule(UIModule& module);
    void SetModuleSize(const std::string& moduleID, const std::string& sizeVariantName, float time);
    void SetAllToSizeVariant(const std::string& sizeVariantName, float time);
    /// Each module to its own default, at once.
    void SetAllToDefaultSize();
    void ToggleSize();
    void SetCompact();
    void SetFull();
    void MarkForRefresh() { runRefresh = true; }
    void RefreshLayout();

    /// In the order of registration.
    std::vector<UIModule*> Modules(const std::string& moduleID) const;
    TimingUpdate* Host() const;

    std::shared_ptr<UIModuleConfig> Config;

    static void Describe(engine::TypeBuilder<ModularUIController>& type);

protected:
    void OnCreate() override;

private:
    void OnFrame() override;

    engine::Ref<TimingUpdate> host;
    engine::Ref<engine::RectTransform> layoutGroup;
    std::vector<engine::Ref<engine::ContentSizeFitter>> sizeFitters;
    bool runRefresh = false;
    bool initialized = false;
    bool isCompact = false;
    engine::OrderedMap<std::string, std::vector<engine::Ref<UIModule>>> moduleMap;
};

} // namespace Velmoran::ModularUI
