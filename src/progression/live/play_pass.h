#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "framework/core/core_service.h"
#include "framework/events/inspector_event.h"

#include <memory>
#include <optional>
#include <string_view>

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace holdvane {

struct InAppPurchase;

/// The premium pass, a product bought for real money. While it is owned there are no interstitials or banners,
/// rewarded videos give their reward without a video, crates open at once and no special offer is valid. The state
/// is not stored: it comes anew at every start from the products that the purchase service reports owned, and then
/// follows every purchase of the product. A tester's override can force it either way for the run.
class PlayPassModule : public Velmoran::CoreService {
public:
    static constexpr std::string_view PlayPassProductID = "noAdsPremium";

    /// The override while it has a value, else what the purchases say.
    static bool PlayPassActive() { return playPassDebug ? *playPassDebug : playPassActive; }
    static std::optional<bool> PlayPassDebug() { return playPassDebug; }
    static void SetPlayPassDebug(std::optional<bool> value);
    /// How many times a reward the pass multiplies: 50 with it, 1 without.
    static int PlayPassRewardMultiplier() { return PlayPassActive() ? 50 : 1; }
    static void PurchasePlayPass();

    /// After every change of the state or of the override.
    static inline engine::Event<> PlayPassActiveChanged;

    static void Describe(engine::TypeBuilder<PlayPassModule>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    engine::Routine InitializePlayPass();
    void OnPurchaseUpdated(const InAppPurchase& purchase);
    static void SetPlayPassActive(bool value);
    /// Sets or lifts the feature forces that the pass implies.
    static void UpdateFeatures();

    static inline bool playPassActive = false;
    static inline std::optional<bool> playPassDebug;
    engine::Routine initialization;
};

/// Shows one sprite while the pass is active and another otherwise; the image is hidden when its sprite is unset.
class PlayPassIcon : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> PlayPassActive;
    std::shared_ptr<engine::Sprite> PlayPassInactive;
    engine::Ref<engine::Image> image;

    static void Describe(engine::TypeBuilder<PlayPassIcon>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateState();
};

/// Raises one of its events by the pass state when enabled and after every change.
class PlayPassEvent : public engine::Component {
public:
    Velmoran::Events::Event PlayPassEnabled;
    Velmoran::Events::Event PlayPassDisabled;

    static void Describe(engine::TypeBuilder<PlayPassEvent>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateState();
};

/// The tester's panel: shows the pass state and the override, cycles the override and buys the pass.
class PlayPassDebug : public engine::Component {
public:
    Velmoran::Events::TypedEvent<bool> PlayPassActiveChanged;
    Velmoran::Events::TypedEvent<std::string> PlayPassDebugState;

    /// No override, then forced on, then forced off, then no override again.
    void Toggle();
    void Buy() { PlayPassModule::PurchasePlayPass(); }

    static void Describe(engine::TypeBuilder<PlayPassDebug>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateState();
    void ShowOverride();
};

} // namespace holdvane
