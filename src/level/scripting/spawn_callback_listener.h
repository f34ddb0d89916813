#pragma once

namespace engine {
class SceneObject;
}

namespace holdvane {

/// A part of a spawned object that a scripted spawn broadcast tells when something (a car, usually) arrives at or
/// leaves it.
class ISpawnCallbackListener {
public:
    virtual ~ISpawnCallbackListener() = default;

    virtual void Apply(engine::SceneObject& object) = 0;
    virtual void Clear(engine::SceneObject& object) = 0;
};

} // namespace holdvane
