#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class CanvasGroup;
class SceneObject;
} // namespace engine

namespace Velmoran::Data {

/// The scene components of the desktop stores' builds. This build reaches no store, so each only starts the service
/// framework when it is made, and no store ever reports itself started.
class SteamManager : public engine::Component {
public:
    static bool Initialized() { return false; }
    static void Describe(engine::TypeBuilder<SteamManager>& type);

protected:
    void OnCreate() override;
};

class EpicGamesManager : public engine::Component {
public:
    static bool Initialized() { return false; }
    static void Describe(engine::TypeBuilder<EpicGamesManager>& type);

    // The store's sign-in screen, kept for the builds that show it.
    engine::Ref<engine::SceneObject> platformManager;
    engine::Ref<engine::SceneObject> login;
    engine::Ref<engine::CanvasGroup> canvasGroup;

protected:
    void OnCreate() override;
};

class XboxManager : public engine::Component {
public:
    static bool Initialized() { return false; }
    static void Describe(engine::TypeBuilder<XboxManager>& type);

protected:
    void OnCreate() override;
};

/// A check of the store's connection that the store's build answers with a message; nothing raises it here.
class SteamConnectionTest : public engine::Component {
public:
    engine::Event<std::string> onSteamTestMessageReceived;

    static void Describe(engine::TypeBuilder<SteamConnectionTest>& type);
};

} // namespace Velmoran::Data
