#pragma once

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/namespaces.h"

namespace BuildVersionInfo {

/// Base of a component that the game has once, found or made on first use, and kept across scene loads. A second
/// one may exist; it stays, but does not replace the first. `T` derives from `ComponentSingleton<T>`.
template <class T>
class ComponentSingleton : public engine::Component {
public:
    static T& Instance() {
        if (!m_Instance) {
            m_Instance = engine::Scenes::FindComponent<T>();
            if (!m_Instance)
                m_Instance = engine::SceneObject::Create(engine::TypeOf<T>().name).template AddComponent<T>();
        }
        return *m_Instance;
    }

    /// For derived types to set themselves up.
    virtual void Init() {}

protected:
    void OnCreate() override {
        if (m_Instance)
            return;
        m_Instance = static_cast<T*>(this);
        engine::Scenes::KeepAcrossLoads(Object());
    }

private:
    static inline engine::Ref<T> m_Instance;
};

} // namespace BuildVersionInfo
