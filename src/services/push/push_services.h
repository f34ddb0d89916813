#pragma once

#include "engine/core/event.h"
#include "framework/config/config_node.h"
#include "framework/core/core_service.h"
#include "platform/stand_in_settings.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

using MessageData = std::map<std::string, std::string>;

/// The older SDK's parameter sets, read by key for each platform; an empty text is a value not set.
class IDivivConfigurationImporter {
public:
    virtual ~IDivivConfigurationImporter() = default;
    virtual std::string GetValueAndroid(std::string_view key) const = 0;
    virtual std::string GetValueIos(std::string_view key) const = 0;
};

/// The settings under "firebase", for the push-messaging plug-in; the game reads none of them.
class FirebaseCloudMessagingConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "firebase";
    std::string Key() const override { return std::string(ConfigKey); }

    bool pushManual = false;
    bool developmentForApsEnvironment = false;
    bool requestPermissionOnStart = true;

    /// Takes `pushManual` from "push_manual"; false, with the value unchanged, when the two platforms disagree or
    /// the value is no boolean.
    bool ImportConfigurationFromDiviv(const IDivivConfigurationImporter& importer);
    static void Describe(engine::TypeBuilder<FirebaseCloudMessagingConfigNode>& type);
};

/// A message the in-app messaging stand-in shows when the game triggers its event.
struct StandInInAppMessage {
    std::string triggerEvent;
    std::string customData; ///< the message's custom data, a JSON object
    static void Describe(engine::TypeBuilder<StandInInAppMessage>& type);
};

/// How the desktop stand-ins of the permissions, the review flow, push messaging, crash reports and in-app messaging
/// answer: the settings under "platformServicesStandIns".
class PlatformServicesStandInsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "platformServicesStandIns";
    std::string Key() const override { return std::string(ConfigKey); }

    platform::StandInSettings permissions;
    platform::StandInSettings review;
    platform::StandInSettings push;
    platform::StandInSettings crashReports;
    platform::StandInSettings inAppMessaging;
    std::vector<StandInInAppMessage> inAppMessages;

    /// The node of the configuration, or the defaults.
    static std::shared_ptr<PlatformServicesStandInsConfigNode> Current();
    /// Gives the stand-in of `member` its settings; a member that cannot be used is logged with its place and the
    /// stand-in keeps its defaults.
    void Apply(platform::StandIn& standIn, const platform::StandInSettings& settings, std::string_view member) const;
    static void Describe(engine::TypeBuilder<PlatformServicesStandInsConfigNode>& type);
};

class IFirebaseMessagingService : public virtual Velmoran::ICoreService {
public:
    engine::Event<const MessageData&> MessageReceived;
    engine::Event<const std::string&> TokenReceived;
    virtual const MessageData& LastMessageData() const = 0;
    virtual void ClearMessages() = 0;
    /// None before the first token.
    virtual std::optional<std::string> PushToken() const = 0;
    virtual void FetchMessages() = 0;
    virtual void ManualRegisterNotification() = 0;
};

class IFirebaseCrashlyticsService : public virtual Velmoran::ICoreService {
public:
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void SetCustomKey(const std::string& key, int value) = 0;
    virtual void SetCustomKey(const std::string& key, float value) = 0;
    virtual void SetCustomKey(const std::string& key, bool value) = 0;
    virtual void LogMessage(const std::string& message) = 0;
    virtual void SetUserId(const std::string& identifier) = 0;
    virtual void LogException(const std::exception& exception) = 0;
    virtual void LogException(const std::string& exceptionMessage) = 0;
    virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
};

class IFirebaseInAppMessagingService : public virtual Velmoran::ICoreService {
public:
    /// The custom data (none when it could not be read) and, on a failure, its message.
    engine::Event<const std::optional<MessageData>&, const std::string&> MessageReceived;
    engine::Event<const std::optional<MessageData>&, const std::string&> MessageAfterClickReceived;
    virtual void TriggerEvent(const std::string& triggerEventName) = 0;
    virtual void SuppressMessages(bool value) = 0;
    virtual void CollectDataAutomatically(bool value) = 0;
};

class AndroidFirebaseMessagingService : public Velmoran::CoreService, public IFirebaseMessagingService {
public:
    static constexpr std::string_view IntentExtrasMessageID = "google.message_id";
    engine::Event<> InitializationSucceeded;
    engine::Event<> InitializationFailed;

    const MessageData& LastMessageData() const override { return lastMessageData; }
    void ClearMessages() override;
    std::optional<std::string> PushToken() const override { return pushToken; }
    void FetchMessages() override;
    void ManualRegisterNotification() override;

    /// The plug-in's callbacks.
    void OnMessageReceived(const std::string& messageJson);
    void OnTokenFetchSucceeded(const std::string& token);
    void OnTokenFetchFailed(const std::string& message);

    static void Describe(engine::TypeBuilder<AndroidFirebaseMessagingService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void ProcessIntentExtras();

    std::set<std::string> processedNotifications;
    std::string gameObjectName;
    MessageData lastMessageData;
    std::optional<std::string> pushToken;
    bool started = false;
};

/// Crash reports, collected only while the player's consent for analytics holds.
class AndroidFirebaseCrashlyticsService : public Velmoran::CoreService, public IFirebaseCrashlyticsService {
public:
    /// The consent platform's id of the analytics SDK.
    static constexpr std::string_view UsercentricsID = "42vRvlulK96R-F";

    void SetCustomKey(const std::string& key, const std::string& value) override;
    void SetCustomKey(const std::string& key, int value) override;
    void SetCustomKey(const std::string& key, float value) override;
    void SetCustomKey(const std::string& key, bool value) override;
    void LogMessage(const std::string& message) override;
    void SetUserId(const std::string& identifier) override;
    void LogException(const std::exception& exception) override;
    void LogException(const std::string& exceptionMessage) override;
    void SetCrashlyticsCollectionEnabled(bool enabled) override;

    static void Describe(engine::TypeBuilder<AndroidFirebaseCrashlyticsService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;
};

class AndroidFirebaseInAppMessagingService : public Velmoran::CoreService, public IFirebaseInAppMessagingService {
public:
    static constexpr std::string_view UsercentricsID = "42vRvlulK96R-F";

    void TriggerEvent(const std::string& triggerEventName) override;
    void SuppressMessages(bool value) override;
    void CollectDataAutomatically(bool value) override;
    const MessageData& LastMessageData() const { return lastMessageData; }

    void OnMessageReceived(const std::string& messageJson);
    void OnMessageReceivedAfterClicked(const std::string& messageJson);

    static void Describe(engine::TypeBuilder<AndroidFirebaseInAppMessagingService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void Parse(const std::string& messageJson, bool afterClick);

    std::string gameObjectName;
    MessageData lastMessageData;
};

void Describe(engine::TypeBuilder<IFirebaseMessagingService>& type);
void Describe(engine::TypeBuilder<IFirebaseCrashlyticsService>& type);
void Describe(engine::TypeBuilder<IFirebaseInAppMessagingService>& type);

} // namespace holdvane
