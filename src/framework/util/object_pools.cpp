/*
 * Makes, scales and destroys copies of one scene object template, filling in the hooks that
 * `BaseObjectPool` calls while it keeps the free stack and the counts. The constructors settle the
 * template, loaded by path or handed in, and the parent transform; later copies all come from that
 * pair. Each hook passes the element on to the owner's callback if one is set.
 */
#include "framework/util/object_pools.h"

#include "engine/resources/resources.h"
#include "framework/core/exceptions.h"

#include <fmt/format.h>

namespace Velmoran {

TemplateObjectPool::Element TemplateObjectPool::Load(std::string_view resourcePath) {
    Element loaded = engine::Resources::LoadTemplate(resourcePath);
    if (!loaded)
        Exceptions::Throw(
            ArgumentError(fmt::format("Resource Load Exception. The resource under {} can't be found!", resourcePath)));
    return loaded;
}

TemplateObjectPool::TemplateObjectPool(std::string_view resourcePath, bool applyTemplateScale, Callbacks callbacks)
    : TemplateObjectPool(resourcePath, Element(), applyTemplateScale, std::move(callbacks)) {}

// A null parent object leaves the parent reference null, and copies are then not reparented.
TemplateObjectPool::TemplateObjectPool(std::string_view resourcePath, Element parentObject, bool applyTemplateScale,
                                       Callbacks callbacks)
    : templateObject(Load(resourcePath)), parent(parentObject ? &parentObject->GetTransform() : nullptr),
      applyScale(applyTemplateScale), callbacks(std::move(callbacks)) {}

TemplateObjectPool::TemplateObjectPool(Element templateObject, bool applyTemplateScale, Callbacks callbacks)
    : TemplateObjectPool(std::move(templateObject), Element(), applyTemplateScale, std::move(callbacks)) {}

TemplateObjectPool::TemplateObjectPool(Element templateObject, Element parentObject, bool applyTemplateScale,
                                       Callbacks callbacks)
    : templateObject(std::move(templateObject)), parent(parentObject ? &parentObject->GetTransform() : nullptr),
      applyScale(applyTemplateScale), callbacks(std::move(callbacks)) {
    // `this->` matters: the bare name is the parameter, which the initializer list has already
    // moved from.
    if (!this->templateObject)
        Exceptions::Throw(ArgumentError("The template object pool requires a template that is not null."));
}

TemplateObjectPool::Element TemplateObjectPool::CreateElement() {
    // Throws directly, unlike the constructors' report through `Exceptions::Throw`, so a null
    // template is never dereferenced below.
    if (!templateObject)
        throw ArgumentError("The template object pool has no template to copy.");
    engine::SceneObject& copy =
        engine::Instantiate(*templateObject, {.position = engine::Vector3(0), .rotation = engine::Quaternion()});
    if (parent)
        copy.GetTransform().SetParent(parent);
    // Set after parenting, so the template's local scale is the value that stays, whatever
    // `SetParent` did to it.
    if (applyScale)
        copy.GetTransform().SetLocalScale(templateObject->GetTransform().LocalScale());
    Element element(&copy);
    // Runs once the copy is placed and scaled. `Populate` also gets here, so a copy can be created
    // without being taken.
    if (callbacks.objectCreated)
        callbacks.objectCreated(element);
    return element;
}

void TemplateObjectPool::DestroyElement(Element& element) {
    // Told before the destruction, while a live object can still be used. `Release` also sends
    // elements that are already gone, so the callback may get a dead reference and `Destroy` is
    // skipped.
    if (callbacks.willDestroyObject)
        callbacks.willDestroyObject(element);
    if (element)
        engine::Destroy(element);
}

void TemplateObjectPool::OnObjectTaken(Element& element) {
    if (callbacks.objectTaken)
        callbacks.objectTaken(element);
}

// For an element over the cap this runs just before `DestroyElement`; for one that is kept, it is
// already on the free stack.
void TemplateObjectPool::OnObjectReturned(Element& element) {
    if (callbacks.objectReturned)
        callbacks.objectReturned(element);
}

void detail::RequireTemplateComponent(const TemplateObjectPool::Element& templateObject, const engine::TypeInfo& type) {
    // A null template passes, as the pool's constructor has already reported it.
    if (templateObject && !templateObject->GetComponent(type))
        Exceptions::Throw(ArgumentError(fmt::format(
            "The template object pool of {0} requires a component of type {0} on its template.", type.name)));
}

} // namespace Velmoran
