#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Velmoran {

/// Keeps released objects for reuse in place of destroying them. Main thread only.
template <class T>
class IObjectPool {
public:
    virtual ~IObjectPool() = default;
    /// Made and still owned by the pool: free plus handed out.
    virtual int Count() const = 0;
    virtual int Active() const = 0;
    virtual int Inactive() const = 0;
    /// 0 keeps every returned element.
    virtual unsigned MaximumInactiveElements() const = 0;
    virtual void SetMaximumInactiveElements(unsigned maximum) = 0;
    virtual T Get() = 0;
    /// Ignores an element that the pool did not hand out.
    virtual void Release(T element) = 0;
    /// Destroys the free elements; those handed out are left alone, though no longer counted.
    virtual void Clear() = 0;
    /// Makes free elements until there are `size`.
    virtual void Populate(unsigned size) = 0;
};

namespace detail {
template <class T>
bool IsGone(const T& element) {
    if constexpr (requires { static_cast<bool>(element); })
        return !static_cast<bool>(element);
    else
        return false;
}
} // namespace detail

/// The free stack, the list handed out, the counts and the cap. The last element returned is the first taken; a free
/// element that was destroyed meanwhile (a dead `Ref`, a null pointer) is dropped when its turn comes.
template <class T>
class BaseObjectPool : public IObjectPool<T> {
public:
    int Count() const override { return count; }
    int Active() const override { return count - Inactive(); }
    int Inactive() const override { return static_cast<int>(stack.size()); }
    unsigned MaximumInactiveElements() const override { return maximumInactive; }
    void SetMaximumInactiveElements(unsigned maximum) override { maximumInactive = maximum; }

    T Get() override {
        while (!stack.empty()) {
            T element = std::move(stack.back());
            stack.pop_back();
            if (!detail::IsGone(element))
                return Take(std::move(element));
            --count;
        }
        ++count;
        return Take(CreateElement());
    }

    void Release(T element) override {
        const auto found = std::find(objectsInUse.begin(), objectsInUse.end(), element);
        if (found == objectsInUse.end())
            return;
        objectsInUse.erase(found);
        if ((maximumInactive > 0 && stack.size() >= maximumInactive) || detail::IsGone(element)) {
            OnObjectReturned(element);
            DestroyElement(element);
            return;
        }
        stack.push_back(element);
        OnObjectReturned(element);
    }

    void Populate(unsigned size) override {
        while (stack.size() < size) {
            stack.push_back(CreateElement());
            ++count;
        }
    }

    void Clear() override {
        while (!stack.empty()) {
            T element = std::move(stack.back());
            stack.pop_back();
            DestroyElement(element);
        }
        count = 0;
    }

protected:
    virtual T CreateElement() = 0;
    virtual void DestroyElement(T& element) = 0;
    virtual void OnObjectTaken(T&) {}
    virtual void OnObjectReturned(T&) {}

    int count = 0;

private:
    T Take(T element) {
        objectsInUse.push_back(element);
        OnObjectTaken(element);
        return element;
    }

    std::vector<T> stack;
    std::vector<T> objectsInUse;
    unsigned maximumInactive = 0;
};

/// A pool that the caller's functions fill, empty and reset; without a creator, elements are made by `T()`.
template <class T>
class ObjectPool : public BaseObjectPool<T> {
public:
    using Creator = std::function<T()>;
    using Callback = std::function<void(T&)>;

    ObjectPool() = default;
    ObjectPool(Creator creator, Callback destructor, Callback resetter = {})
        : elementCreator(std::move(creator)), elementDestructor(std::move(destructor)),
          elementResetter(std::move(resetter)) {}
    ObjectPool(Creator creator, Callback destructor, Callback resetter, unsigned initialSize)
        : ObjectPool(std::move(creator), std::move(destructor), std::move(resetter)) {
        this->Populate(initialSize);
    }
    ObjectPool(Creator creator, Callback destructor, unsigned initialSize)
        : ObjectPool(std::move(creator), std::move(destructor), {}, initialSize) {}

protected:
    T CreateElement() override { return elementCreator ? elementCreator() : T(); }
    void DestroyElement(T& element) override {
        if (elementDestructor)
            elementDestructor(element);
    }
    /// Also on the way to destruction.
    void OnObjectReturned(T& element) override {
        if (elementResetter)
            elementResetter(element);
    }

private:
    Creator elementCreator;
    Callback elementDestructor;
    Callback elementResetter;
};

/// Components of one type, all on one host object made for the pool: "<type name>Root".
template <class T>
class ComponentObjectPool : public IObjectPool<engine::Ref<T>> {
public:
    using Element = engine::Ref<T>;

    ComponentObjectPool()
        : host(&engine::SceneObject::Create("Velmoran.ComponentObjectPool<" + engine::TypeOf<T>().name + ">Root")),
          objectPool([this] { return Element(&host->template AddComponent<T>()); },
                     [](Element& component) {
                         if (component)
                             engine::Destroy(engine::Ref<engine::Component>(component));
                     }) {}

    int Count() const override { return objectPool.Count(); }
    int Active() const override { return objectPool.Active(); }
    int Inactive() const override { return objectPool.Inactive(); }
    unsigned MaximumInactiveElements() const override { return objectPool.MaximumInactiveElements(); }
    void SetMaximumInactiveElements(unsigned maximum) override { objectPool.SetMaximumInactiveElements(maximum); }
    Element Get() override { return objectPool.Get(); }
    void Release(Element element) override { objectPool.Release(std::move(element)); }
    void Clear() override { objectPool.Clear(); }
    void Populate(unsigned size) override { objectPool.Populate(size); }

    engine::Ref<engine::SceneObject> HostObject() const { return host; }

private:
    engine::Ref<engine::SceneObject> host;
    ObjectPool<Element> objectPool;
};

/// Copies of one object template, made at the origin and placed under `parent` if one is given. The pool neither
/// shows nor hides its copies: the callbacks do what the owner needs.
class TemplateObjectPool : public BaseObjectPool<engine::Ref<engine::SceneObject>> {
public:
    using Element = engine::Ref<engine::SceneObject>;
    using Callback = std::function<void(const Element&)>;

    struct Callbacks {
        Callback objectCreated;
        Callback willDestroyObject;
        Callback objectTaken;
        Callback objectReturned;
    };

    /// From the content; a path that names nothing goes to the exceptions switch.
    TemplateObjectPool(std::string_view resourcePath, bool applyTemplateScale, Callbacks callbacks = {});
    TemplateObjectPool(std::string_view resourcePath, Element parentObject, bool applyTemplateScale,
                       Callbacks callbacks = {});
    /// A null template goes to the exceptions switch.
    TemplateObjectPool(Element templateObject, bool applyTemplateScale, Callbacks callbacks = {});
    TemplateObjectPool(Element templateObject, Element parentObject, bool applyTemplateScale, Callbacks callbacks = {});

    const Element& Template() const { return templateObject; }

protected:
    Element CreateElement() override;
    void DestroyElement(Element& element) override;
    void OnObjectTaken(Element& element) override;
    void OnObjectReturned(Element& element) override;

private:
    static Element Load(std::string_view resourcePath);

    Element templateObject;
    engine::Ref<engine::Transform> parent;
    bool applyScale = false;
    Callbacks callbacks;
};

/// Copies of a template that carries a `T`, handed out as that component.
template <class T>
class TemplateObjectPoolOf : public IObjectPool<engine::Ref<T>> {
public:
    using Element = engine::Ref<T>;
    using Callback = std::function<void(const Element&)>;

    struct Callbacks {
        Callback objectCreated;
        Callback willDestroyObject;
        Callback objectTaken;
        Callback objectReturned;
    };

    TemplateObjectPoolOf(std::string_view resourcePath, bool applyTemplateScale, Callbacks callbacks = {})
        : callbacks(std::move(callbacks)), pool(resourcePath, applyTemplateScale, Forwarded()) {
        CheckTemplate();
    }
    TemplateObjectPoolOf(std::string_view resourcePath, TemplateObjectPool::Element parentObject,
                         bool applyTemplateScale, Callbacks callbacks = {})
        : callbacks(std::move(callbacks)),
          pool(resourcePath, std::move(parentObject), applyTemplateScale, Forwarded()) {
        CheckTemplate();
    }
    TemplateObjectPoolOf(Element templateComponent, bool applyTemplateScale, Callbacks callbacks = {})
        : callbacks(std::move(callbacks)), pool(ObjectOf(templateComponent), applyTemplateScale, Forwarded()) {
        CheckTemplate();
    }
    TemplateObjectPoolOf(Element templateComponent, TemplateObjectPool::Element parentObject, bool applyTemplateScale,
                         Callbacks callbacks = {})
        : callbacks(std::move(callbacks)),
          pool(ObjectOf(templateComponent), std::move(parentObject), applyTemplateScale, Forwarded()) {
        CheckTemplate();
    }

    int Count() const override { return pool.Count(); }
    int Active() const override { return pool.Active(); }
    int Inactive() const override { return pool.Inactive(); }
    unsigned MaximumInactiveElements() const override { return pool.MaximumInactiveElements(); }
    void SetMaximumInactiveElements(unsigned maximum) override { pool.SetMaximumInactiveElements(maximum); }
    Element Get() override {
        const TemplateObjectPool::Element object = pool.Get();
        return object ? object->template GetComponent<T>() : Element();
    }
    void Release(Element element) override { pool.Release(ObjectOf(element)); }
    void Clear() override { pool.Clear(); }
    void Populate(unsigned size) override { pool.Populate(size); }

private:
    static TemplateObjectPool::Element ObjectOf(const Element& component) {
        return component ? TemplateObjectPool::Element(&component->Object()) : TemplateObjectPool::Element();
    }
    static Element ComponentOf(const TemplateObjectPool::Element& object) {
        return object ? object->template GetComponent<T>() : Element();
    }
    TemplateObjectPool::Callbacks Forwarded() {
        const auto forward = [this](Callback Callbacks::*which) {
            return [this, which](const TemplateObjectPool::Element& object) {
                if (const Callback& callback = callbacks.*which)
                    callback(ComponentOf(object));
            };
        };
        return {forward(&Callbacks::objectCreated), forward(&Callbacks::willDestroyObject),
                forward(&Callbacks::objectTaken), forward(&Callbacks::objectReturned)};
    }
    void CheckTemplate();

    Callbacks callbacks;
    TemplateObjectPool pool;
};

namespace detail {
void RequireTemplateComponent(const TemplateObjectPool::Element& templateObject, const engine::TypeInfo& type);
}

template <class T>
void TemplateObjectPoolOf<T>::CheckTemplate() {
    detail::RequireTemplateComponent(pool.Template(), engine::TypeOf<T>());
}

} // namespace Velmoran
