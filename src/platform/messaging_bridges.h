#pragma once

#include "platform/stand_in.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace holdvane::platform {

/// The push-messaging plug-in. Messages and tokens come back by method name ("OnMessageReceived",
/// "OnTokenFetchSucceeded", "OnTokenFetchFailed") on the main thread.
class IPushMessaging {
public:
    using Receiver = std::function<void(const std::string& method, const std::string& text)>;
    using Extras = std::vector<std::pair<std::string, std::optional<std::string>>>;
    virtual ~IPushMessaging() = default;

    /// The name of the object that receives the callbacks.
    virtual std::string ReceiverName() const = 0;
    virtual void SetReceiver(Receiver receiver) = 0;
    virtual void FetchToken() = 0;
    virtual void ClearNotifications() = 0;
    virtual void ManualRegisterNotification() = 0;
    /// The extras of the intent that launched the game, in the platform's order; none when there is no intent.
    virtual std::optional<Extras> IntentExtras() const = 0;

    static IPushMessaging& Instance();
};

/// The crash-report plug-in.
class ICrashReports {
public:
    virtual ~ICrashReports() = default;
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void LogMessage(const std::string& message) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void ReportException(const std::string& exception) = 0;
    virtual void SetCollectionEnabled(bool enabled) = 0;
    /// Hands an exception with `message` to the main thread's uncaught-exception handler, as a crash of the game
    /// would reach it: the reporter records the crash, to be sent when the game starts next.
    virtual void RaiseTestCrash(const std::string& message) = 0;

    static ICrashReports& Instance();
};

/// The in-app messaging plug-in; shown messages come back as "OnMessageReceived" with their custom data's JSON.
class IInAppMessaging {
public:
    using Receiver = std::function<void(const std::string& method, const std::string& text)>;
    virtual ~IInAppMessaging() = default;
    virtual std::string ReceiverName() const = 0;
    virtual void SetReceiver(Receiver receiver) = 0;
    virtual void Initialize() = 0;
    virtual void TriggerEvent(const std::string& eventName) = 0;
    virtual void SetMessagesSuppressed(bool suppressed) = 0;
    virtual void SetAutomaticDataCollectionEnabled(bool enabled) = 0;

    static IInAppMessaging& Instance();
};

/// The desktop stand-in of push messaging: the token is made once and kept in the data folder, and a fetch answers
/// it (or, with the outcome "failure", a failure). Launch extras and pushed messages come from tests and tools.
class DesktopPushMessaging : public StandIn, public IPushMessaging {
public:
    DesktopPushMessaging() : StandIn("Push") {}
    std::string ReceiverName() const override { return "PushMessagingReceiver"; }
    void SetReceiver(Receiver value) override { receiver = std::move(value); }
    void FetchToken() override;
    void ClearNotifications() override;
    void ManualRegisterNotification() override;
    std::optional<Extras> IntentExtras() const override { return extras; }

    void SetIntentExtras(std::optional<Extras> value) { extras = std::move(value); }
    /// Delivers a message's JSON on a later frame, as a notification reaching the running game would.
    void Push(std::string messageJson);

private:
    Receiver receiver;
    std::optional<Extras> extras;
};

/// The desktop stand-in of crash reports: it records every call and whether collection is on. A crash is kept in
/// the data folder, as the phone's reporter keeps it until the next start; there it is named in the log and held
/// for the tester's panel. The desktop game goes on after a test crash.
class DesktopCrashReports : public StandIn, public ICrashReports {
public:
    DesktopCrashReports() : StandIn("CrashReports") {}
    void SetCustomKey(const std::string& key, const std::string& value) override;
    void LogMessage(const std::string& message) override;
    void SetUserId(const std::string& id) override;
    void ReportException(const std::string& exception) override;
    void SetCollectionEnabled(bool enabled) override;
    void RaiseTestCrash(const std::string& message) override;
    /// None until the game has switched collection either way.
    std::optional<bool> CollectionEnabled() const { return collection; }
    /// The crash that the last run left, read from the disk at the first ask of this run and cleared there, so
    /// that a later start does not show it again; none when the last run did not crash.
    const std::optional<std::string>& PreviousRunCrash();

private:
    std::optional<bool> collection;
    std::optional<std::string> previousRunCrash;
    bool previousRunRead = false;
};

/// The desktop stand-in of in-app messaging: a triggered event named in "messages" of its settings shows that
/// message's custom data on a later frame.
class DesktopInAppMessaging : public StandIn, public IInAppMessaging {
public:
    DesktopInAppMessaging() : StandIn("InAppMessaging") {}
    std::string ReceiverName() const override { return "InAppMessagingReceiver"; }
    void SetReceiver(Receiver value) override { receiver = std::move(value); }
    void Initialize() override;
    void TriggerEvent(const std::string& eventName) override;
    void SetMessagesSuppressed(bool suppressed) override;
    void SetAutomaticDataCollectionEnabled(bool enabled) override;

    /// The message's JSON that `eventName` shows.
    void SetMessage(std::string eventName, std::string customDataJson);
    std::optional<bool> DataCollectionEnabled() const { return dataCollection; }
    bool Suppressed() const { return suppressed; }

private:
    Receiver receiver;
    std::map<std::string, std::string, std::less<>> messages;
    std::optional<bool> dataCollection;
    bool suppressed = false;
};

} // namespace holdvane::platform
