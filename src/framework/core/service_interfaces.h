#pragma once

#include "engine/core/routine.h"
#include "engine/math/date_time.h"
#include "framework/core/core_service.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::FilteredLoggerConfigurator {
class LoggerConfiguratorConfigNode;
}

namespace engine {
class AudioMixerGroup;
class Bundle;
class Camera;
class EventSystem;
class SceneObject;
} // namespace engine

namespace Velmoran::Audio {
class ICoreAudioSource;
class IPredefinedSounds;
enum class SoundType : std::int32_t;
} // namespace Velmoran::Audio

namespace Velmoran::UI {
class PredefinedWindowsFinder;
class Window;
} // namespace Velmoran::UI

namespace Velmoran {

// The service interfaces that `Core` knows by name. Each is configured: the configuration names its one
// implementation under "servicesFacade/servicesConfig". Their operations belong to the services that implement them.

/// The data service's contract lives with the data service (data/service/data_service_interface.h).
class IDataService;
/// The engine's loop for services, which are no components: per-frame calls, routines, delayed calls, and the
/// application's pause, focus and quit notices. Handlers go with the service when it stops.
class IEngineHostService : public virtual ICoreService {
public:
    /// A delayed call is known by this pointer, so that scheduling the same one again replaces it.
    using DelayedCall = std::shared_ptr<std::function<void()>>;

    engine::Event<> Update;
    engine::Event<> LateUpdate;
    engine::Event<bool> ApplicationPause; ///< true when paused
    engine::Event<bool> ApplicationFocus; ///< true when focused
    engine::Event<> ApplicationQuit;
    /// The host's component was disabled or destroyed.
    engine::Event<> Disable;

    /// After that much unscaled time; it fires in the frame after the one in which the time is reached.
    virtual void InvokeAfterRealtime(const DelayedCall& callback, float seconds) = 0;
    /// After that much game time, so never while the time scale is 0.
    virtual void InvokeAfter(const DelayedCall& callback, float seconds) = 0;
    /// Warns when the call is not pending.
    virtual void CancelInvokeAfter(const DelayedCall& callback) = 0;

    /// Runs a routine on the host; an empty handle while the service is stopped.
    virtual engine::Routine StartRoutine(engine::Routine routine) = 0;
    /// The same, and calls `finished` with the routine when it has ended, unless it is stopped.
    virtual engine::Routine StartRoutine(engine::Routine routine, std::function<void(engine::Routine)> finished) = 0;
    virtual void StopRoutine(const engine::Routine& routine) = 0;
};
class IActivityService : public virtual ICoreService {};
/// Owns the object that turns pointers and keys into events for the screens.
class IInputService : public virtual ICoreService {
public:
    /// Null where the configuration asks for none.
    virtual engine::Ref<engine::EventSystem> EventSystem() const = 0;
};
class IAssetsService : public virtual ICoreService {};
/// Nothing implements it here; adverts go through a service of their own.
class IAdvertsService : public virtual ICoreService {};
/// Every sound of the game, played by the key of a sound entry or group of the configuration node "audio", with the
/// stored volumes and mutes of the whole game, of each sound type and of each tag. A returned source is the
/// caller's to stop, pause, fade or adjust; it is null when the key names nothing.
class IAudioService : public virtual ICoreService {
public:
    using Source = std::shared_ptr<Audio::ICoreAudioSource>;
    using MixerGroup = std::shared_ptr<engine::AudioMixerGroup>;
    using Object = engine::Ref<engine::SceneObject>;
    /// Called once, when the whole playback has ended.
    using Callback = std::function<void()>;

    /// After a tag's mute was set at once, even to the value it had.
    engine::Event<const std::string&, bool> MutedAudioWithTag;
    engine::Event<Audio::SoundType, bool> MutedAudioType;
    engine::Event<bool> MutedAllAudio;

    // Plays the sound from its start, or from `startTime` seconds in, as soon as its clip is there. A given group
    // takes the place of the service's output group for this sound. Given an object, the sound follows it; a null
    // object goes to the exceptions switch and gives null.
    Source Play(std::string_view key) { return PlayInternal(key, 0, {}, {}, {}, false); }
    Source Play(std::string_view key, Callback finished) { return PlayInternal(key, 0, {}, {}, finished, false); }
    Source Play(std::string_view key, MixerGroup group) { return PlayInternal(key, 0, group, {}, {}, true); }
    Source Play(std::string_view key, float startTime) { return PlayInternal(key, startTime, {}, {}, {}, false); }
    Source Play(std::string_view key, float startTime, MixerGroup group) {
        return PlayInternal(key, startTime, group, {}, {}, true);
    }
    Source Play(std::string_view key, MixerGroup group, Callback finished) {
        return PlayInternal(key, 0, group, {}, finished, true);
    }
    Source Play(std::string_view key, Object object);
    Source Play(std::string_view key, MixerGroup group, Object object);
    Source Play(std::string_view key, Object object, Callback finished);
    Source Play(std::string_view key, MixerGroup group, Object object, Callback finished);

    // Plays the sound rising from silence to its volume over `fadeTime` seconds. A null object plays it unbound.
    Source FadeIn(std::string_view key, float fadeTime) { return FadeInInternal(key, fadeTime, {}, {}, false, {}); }
    Source FadeIn(std::string_view key, float fadeTime, MixerGroup group) {
        return FadeInInternal(key, fadeTime, group, {}, true, {});
    }
    Source FadeIn(std::string_view key, float fadeTime, Callback finished) {
        return FadeInInternal(key, fadeTime, {}, {}, false, finished);
    }
    Source FadeIn(std::string_view key, float fadeTime, MixerGroup group, Callback finished) {
        return FadeInInternal(key, fadeTime, group, {}, true, finished);
    }
    Source FadeIn(std::string_view key, float fadeTime, Object object) {
        return FadeInInternal(key, fadeTime, {}, object, false, {});
    }
    Source FadeIn(std::string_view key, float fadeTime, MixerGroup group, Object object) {
        return FadeInInternal(key, fadeTime, group, object, true, {});
    }
    Source FadeIn(std::string_view key, float fadeTime, Object object, Callback finished) {
        return FadeInInternal(key, fadeTime, {}, object, false, finished);
    }
    Source FadeIn(std::string_view key, float fadeTime, MixerGroup group, Object object, Callback finished) {
        return FadeInInternal(key, fadeTime, group, object, true, finished);
    }

    // A source that is not played: the caller plays it as often as it likes and releases it with
    // `DeleteCoreAudioSource`.
    Source GetAudioSource(std::string_view key) { return GetAudioSource(key, false, {}, {}, false, {}); }
    Source GetAudioSource(std::string_view key, MixerGroup group) {
        return GetAudioSource(key, false, {}, group, true, {});
    }
    Source GetAudioSource(std::string_view key, Object object) {
        return GetAudioSource(key, false, object, {}, false, {});
    }
    Source GetAudioSource(std::string_view key, Object object, MixerGroup group) {
        return GetAudioSource(key, false, object, group, true, {});
    }
    /// `managed` sources take their engine source from the service's pools and give it back when they end.
    virtual Source GetAudioSource(std::string_view key, bool managed, Object object, MixerGroup group, bool overwrite,
                                  std::function<void(Audio::ICoreAudioSource&)> clipLoaded) = 0;
    /// Releases a source from `GetAudioSource`; a played one goes on. Clears `source` in every case.
    virtual void DeleteCoreAudioSource(Source& source) = 0;

    /// Null before the service has started.
    virtual Audio::IPredefinedSounds* PredefinedSounds() = 0;

    // Mutes and volumes, kept in the player's data. A fade time of 0 applies at once. Volumes are clamped to 0..1.
    virtual void SetMute(bool muted, float fadeTime = 0) = 0;
    virtual void SetMute(bool muted, Audio::SoundType type, float fadeTime = 0) = 0;
    virtual void SetMute(bool muted, std::string_view tag, float fadeTime = 0) = 0;
    /// Nests: the game is silent from the first mute until as many unmutes have come.
    virtual void SetTemporaryMute(bool mute, float fadeTime = 0) = 0;
    void SetMuteTemporary(bool mute, float fadeTime = 0) { SetTemporaryMute(mute, fadeTime); }
    /// The master mute, or a temporary mute.
    virtual bool IsMuted() const = 0;
    virtual bool IsMuted(Audio::SoundType type) const = 0;
    virtual bool IsMuted(std::string_view tag) const = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetVolume(float volume, Audio::SoundType type) = 0;
    virtual void SetVolume(float volume, std::string_view tag) = 0;
    virtual float GetVolume() const = 0;
    virtual float GetVolume(Audio::SoundType type) const = 0;
    virtual float GetVolume(std::string_view tag) const = 0;

    /// Loads the clips of the entries whose source is "AssetBundle" from the bundle; their keys, or nothing when
    /// the bundle is missing or would load a key a second time.
    virtual std::optional<std::vector<std::string>> LoadAssetBundleSounds(std::shared_ptr<engine::Bundle> bundle) = 0;
    /// The same over frames, one bundle after another; the callback is not called for a missing bundle.
    virtual void LoadAssetBundleSoundsAsync(std::shared_ptr<engine::Bundle> bundle,
                                            std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
    virtual void UnloadAssetBundleSounds(std::span<const std::string> keys) = 0;

    /// The output of every source that has no group of its own; a null group is refused with a warning.
    virtual void SetGlobalAudioMixerGroup(MixerGroup group) = 0;
    virtual void ResetOutputAudioMixerGroup() = 0;

protected:
    virtual Source PlayInternal(std::string_view key, float startTime, MixerGroup group, Object object,
                                Callback finished, bool overwriteMixer) = 0;
    virtual Source FadeInInternal(std::string_view key, float fadeTime, MixerGroup group, Object object,
                                  bool overwriteMixer, Callback finished) = 0;

private:
    /// False, after the exceptions switch, for a null object.
    static bool RequireObject(const Object& object);
};
/// Older names of the audio service.
class IAudioModule : public virtual IAudioService {};
class CoreAudio : public virtual IAudioService {};
namespace Localization {
class ILanguage;
}
/// Texts by key in the player's language; see `Localization::LocalizationService`.
class ILocalizationService : public virtual ICoreService {
public:
    /// Raised with the new language.
    engine::Event<const Localization::ILanguage&> LanguageChanged;

    /// Null while no language is usable.
    virtual const Localization::ILanguage* ActiveLanguage() const = 0;
    /// The key itself where there is no text for it.
    virtual std::string GetString(std::string_view key) const = 0;
    /// False where there is no text for the key; `text` then gets what `GetString` would show.
    virtual bool TryGetString(std::string_view key, std::string& text) const = 0;
    virtual void SetActiveLanguage(std::string_view languageName) = 0;
};
/// The plug-in service's remote parameters.
class IPluginsConfig {
public:
    virtual ~IPluginsConfig() = default;
    /// The remote value of the key, or `defaultValue` when there is none.
    virtual std::string GetParameter(std::string_view key, std::string_view defaultValue) const = 0;
    /// After each new download of the parameters.
    engine::Event<> NewConfigDownloaded;
};
/// The device side of the native plug-ins: its notices to block all input and to allow it again.
class ISystem {
public:
    virtual ~ISystem() = default;
    engine::Event<> EnableAllTouches;
    engine::Event<> DisableAllTouches;
};
/// The native analytics: events sent by name.
class ITracking {
public:
    virtual ~ITracking() = default;
    virtual void LogEvent(std::string_view eventName) = 0;
};
/// The native plug-ins. `IsInitialized` is true once its own start has finished.
class IPluginsService : public virtual ICoreService {
public:
    /// Raised when its start has finished.
    engine::Event<> Initialized;
    /// Never null while the service exists.
    virtual IPluginsConfig& Config() = 0;
    virtual ITracking& Tracking() = 0;
    virtual ISystem& System() = 0;
};
/// The store's contract lives with the store (store/store_service_interface.h).
class IStoreService;
/// The window system; see `UI::UIService`, which also finds windows by class.
class IUIService : public virtual ICoreService {
public:
    virtual engine::Camera* Camera() const = 0;
    virtual int Layer() const = 0;
    virtual bool IsShrankToSafeArea() const = 0;
    virtual bool IsHistoryInTransition() const = 0;
    virtual bool IsFocusInTransition() const = 0;
    /// The loading, activity and message windows, found by their roles.
    virtual const UI::PredefinedWindowsFinder& PredefinedWindows() const = 0;
    virtual const UI::PredefinedWindowsFinder& DefinedWindows() const = 0;

    /// Null for an unknown key.
    virtual UI::Window* GetWindow(std::string_view key) const = 0;
    virtual UI::Window* ShowWindow(std::string_view key) = 0;
    virtual UI::Window* HideWindow(std::string_view key) = 0;
    virtual UI::Window* GetCurrentFocusedWindow() const = 0;
    /// Gives the window that will be in front afterwards.
    virtual UI::Window* HideCurrentFocusedWindow() = 0;
    virtual void RegisterWindow(UI::Window* window) = 0;
    virtual void UnregisterWindow(UI::Window* window) = 0;
    virtual UI::Window* LoadAndRegisterWindow(std::string_view resourcesPath, std::string_view overrideKey) = 0;
    virtual void UnloadAndUnregisterWindow(UI::Window* window) = 0;
    virtual void PushWindowToHistory(std::string_view windowKey) = 0;
    virtual void DropWindowsFromGroup(const std::string& groupKey) = 0;
    virtual void CleanUpCanvases() = 0;
    virtual void LookForNewWindows() = 0;

    /// A control with a tracking id was clicked.
    engine::Event<const std::string&> ButtonClicked;
};
class ILoggerConfiguratorService : public virtual ICoreService {
public:
    /// The logger's loaded configuration; null before it is loaded.
    virtual std::shared_ptr<FilteredLoggerConfigurator::LoggerConfiguratorConfigNode> LoggerOutputConfig() const = 0;
};
/// The social network's sign-in and app events, for a platform that has them; nothing implements it here, so its
/// callers find none and do nothing.
class IFacebookService : public virtual ICoreService {
public:
    /// How a sign-in ended.
    struct LoginResult {
        bool success = false;
        bool cancelled = false;
        std::vector<std::string> grantedPermissions;
        std::string error;

        /// The outcome in words, for the log: never the token.
        std::string Text() const;
    };

    /// Asks for the permissions; `done` follows later, once.
    virtual void FacebookLogin(std::vector<std::string> permissions, std::function<void(const LoginResult&)> done) = 0;
    virtual void FacebookLogout() = 0;
    virtual void LogEvent(std::string_view eventName) = 0;
};
/// Reached through `Core::GetService`; nothing implements it here.
class IDateTimeProviderService : public virtual ICoreService {
public:
    /// The date and time that the provider holds to be now.
    virtual engine::DateTime Current() const = 0;
};

/// The app's state machine, which `Core` starts after every service and stops before them.
class IStateService : public virtual ICoreService {
public:
    /// Enters the start-up state and switches to the configured initial state.
    virtual void StartUp() = 0;
    virtual void ShutDown(std::function<void()> done) = 0;
    virtual void ProcessBackRequest() = 0;
};

/// Describes the interfaces above with their configuration keys.
void RegisterServiceInterfaces();

void Describe(engine::TypeBuilder<IDataService>& type);
void Describe(engine::TypeBuilder<IEngineHostService>& type);
void Describe(engine::TypeBuilder<IActivityService>& type);
void Describe(engine::TypeBuilder<IStateService>& type);
void Describe(engine::TypeBuilder<IInputService>& type);
void Describe(engine::TypeBuilder<IAssetsService>& type);
void Describe(engine::TypeBuilder<IAdvertsService>& type);
void Describe(engine::TypeBuilder<IAudioService>& type);
void Describe(engine::TypeBuilder<IAudioModule>& type);
void Describe(engine::TypeBuilder<CoreAudio>& type);
void Describe(engine::TypeBuilder<ILocalizationService>& type);
void Describe(engine::TypeBuilder<IPluginsService>& type);
void Describe(engine::TypeBuilder<IStoreService>& type);
void Describe(engine::TypeBuilder<IUIService>& type);
void Describe(engine::TypeBuilder<ILoggerConfiguratorService>& type);
void Describe(engine::TypeBuilder<IFacebookService>& type);
void Describe(engine::TypeBuilder<IDateTimeProviderService>& type);

} // namespace Velmoran
