/*
 * Turns a request for a consent screen into one call of the consent platform, and the platform's
 * JSON answer into the result of a task. The view allows one show at a time and hands its bridge a
 * callback; the bridge stores it, calls the platform with the current settings and moves each
 * answer to the main thread before reading it. The callback then completes the task, and a
 * continuation on that task makes the view idle again. View and bridge each own a flag that their
 * delayed lambdas hold weakly, so an answer that comes after their end is dropped.
 */
#include "services/consent/usercentrics_consent_view.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"
#include "framework/util/thread_utility.h"
#include "platform/consent_platform.h"

namespace Velmoran::Privacy::Usercentrics {

namespace {

constexpr std::string_view ViewName = "UsercentricsConsentView";
constexpr std::string_view WrapperName = "AndroidUsercentricsNativeProxyWrapper";
/// The listener side of the bridge: it makes the platform's calls and hears its answers.
constexpr std::string_view ProxyName = "AndroidUsercentricsNativeProxy";

// Logs under the proxy's name, after the wrapper has logged under its own. One show thus leaves
// two entries, such as "AndroidUsercentricsNativeProxyWrapper::ShowSecondLayer" and
// "AndroidUsercentricsNativeProxy::ShowSecondLayer".
void LogProxyCall(std::string_view operation) {
    Log::InfoFormat("{0}::{1}", std::string(ProxyName), std::string(operation));
}

// While the core holds no config, each call loads one, because the loaded config is not kept here.
// A config without this node yields a fresh node with the member defaults, so callers need no null
// check on the result.
std::shared_ptr<UsercentricsConfigNode> Node() {
    const auto config = Core::Config ? Core::Config : Config::ConfigTools::LoadConfig();
    auto node = config->GetConfigNode<UsercentricsConfigNode>(UsercentricsConfigNode::ConfigKey);
    return node ? node : std::make_shared<UsercentricsConfigNode>();
}

} // namespace

// Missing parts fall back to the defaults instead of failing: no "consents", or a null one, gives
// an empty list, and an entry without "status" counts as false. For example, entries
// {"templateId":"a","status":true} and {"templateId":"b"} end up as Granted for a and Denied for b
// in ToConsentViewResult.
UsercentricsConsentResult UsercentricsConsentResult::Parse(std::string_view json) {
    const engine::JsonValue parsed = engine::JsonValue::Parse(json);
    UsercentricsConsentResult result;
    if (const engine::JsonValue* consents = parsed.Find("consents"); consents && !consents->IsNull())
        for (const engine::JsonValue& item : consents->AsArray()) {
            UsercentricsConsent consent;
            if (const engine::JsonValue* id = item.Find("templateId"); id && !id->IsNull())
                consent.templateId = id->AsText();
            if (const engine::JsonValue* status = item.Find("status"))
                consent.status = status->AsBool();
            result.consents.push_back(std::move(consent));
        }
    if (const engine::JsonValue* collect = parsed.Find("shouldCollectConsent"))
        result.shouldCollectConsent = collect->AsBool();
    return result;
}

// Only the decisions are carried over; shouldCollectConsent stays behind and serves the log alone.
// An empty list becomes a result without consents that still counts as a success.
ConsentViewResult UsercentricsConsentResult::ToConsentViewResult() const {
    std::vector<Consent> converted;
    converted.reserve(consents.size());
    for (const UsercentricsConsent& consent : consents)
        converted.emplace_back(ConsentType::Legal, consent.templateId,
                               consent.status ? ConsentStatus::Granted : ConsentStatus::Denied);
    return ConsentViewResult(std::move(converted));
}

// The platform's bridge.

void AndroidUsercentricsNativeProxyWrapper::ShowFirstLayerIfNeeded(Callback callback) {
    Log::InfoFormat("{0}::ShowFirstLayerIfNeeded", std::string(WrapperName));
    // There is one slot, so a new show replaces the callback of the one before. It is filled
    // before the platform is called, so that an answer given during the call already finds it.
    showCallback = std::move(callback);
    const auto node = Node();
    // The platform may hold the lambdas below for longer than this object lives. They pass the
    // weak pointer on without touching a member, and it is tested on the main thread just before
    // the object is used.
    std::weak_ptr<bool> life = alive;
    LogProxyCall("ShowFirstLayerIfNeeded");
    holdvane::platform::IConsentPlatform::Instance().ShowFirstLayerIfNeeded(
        node->shouldPauseOmbrel, static_cast<int>(node->popupLayout), node->forcePopupDisplay,
        [this, life](const std::string& json) {
            // The text is captured by value, since the reference need not outlive the platform's
            // call while this lambda may run later.
            ThreadUtility::ExecuteOnMainThread([this, life, json] {
                if (life.lock())
                    OnResponseReceived(json);
            });
        },
        [this, life](const std::string& error) {
            ThreadUtility::ExecuteOnMainThread([this, life, error] {
                if (life.lock())
                    OnResponseFailed(error);
            });
        });
}

// Takes the same way back as the first layer, through the same callback slot. Of the settings only
// the pause flag is passed on; popup layout and forced display belong to the first layer.
void AndroidUsercentricsNativeProxyWrapper::ShowSecondLayer(Callback callback) {
    Log::InfoFormat("{0}::ShowSecondLayer", std::string(WrapperName));
    showCallback = std::move(callback);
    std::weak_ptr<bool> life = alive;
    LogProxyCall("ShowSecondLayer");
    holdvane::platform::IConsentPlatform::Instance().ShowSecondLayer(
        Node()->shouldPauseOmbrel,
        [this, life](const std::string& json) {
            ThreadUtility::ExecuteOnMainThread([this, life, json] {
                if (life.lock())
                    OnResponseReceived(json);
            });
        },
        [this, life](const std::string& error) {
            ThreadUtility::ExecuteOnMainThread([this, life, error] {
                if (life.lock())
                    OnResponseFailed(error);
            });
        });
}

void AndroidUsercentricsNativeProxyWrapper::ReinitializeConsent() {
    Log::InfoFormat("{0}::ReinitializeConsent", std::string(WrapperName));
    LogProxyCall("ReinitializeConsent");
    // Uses the alternative rule set's id, not ruleSetId. No callback goes along, so the stored one
    // is neither replaced nor called from here.
    holdvane::platform::IConsentPlatform::Instance().Reinitialize(Node()->alternativeRuleSetId);
}

void AndroidUsercentricsNativeProxyWrapper::OnResponseReceived(const std::string& responseJson) {
    LogProxyCall("OnResponseReceived");
    Log::Info(responseJson);
    ConsentViewResult result;
    // Reading, logging and converting are all covered, so an exception from any of them becomes a
    // failed result and the waiting show still ends.
    try {
        const UsercentricsConsentResult parsed = UsercentricsConsentResult::Parse(responseJson);
        Log::InfoFormat("shouldCollectConsent: {0} count: {1}", parsed.shouldCollectConsent ? "True" : "False",
                        static_cast<int>(parsed.consents.size()));
        result = parsed.ToConsentViewResult();
    } catch (const std::exception& damage) {
        // An answer that cannot be read still ends the show, as a failure that keeps every earlier decision.
        result =
            ConsentViewResult::Failed(fmt::format("The consent platform's answer cannot be read: {}", damage.what()));
        Log::ErrorFormat("{0}::{1} {2}", std::string(ProxyName), "OnResponseReceived", result.Error);
    }
    // Called outside the try block, so that an exception thrown by the receiver is not taken for
    // an unreadable answer.
    if (showCallback)
        showCallback(result);
}

// The failed result carries the message and no consents, and takes the same callback as an answer
// that could be read.
void AndroidUsercentricsNativeProxyWrapper::OnResponseFailed(const std::string& errorMessage) {
    Log::ErrorFormat("{0}::{1} Error message: {2}", std::string(ProxyName), "OnResponseFailed", errorMessage);
    if (showCallback)
        showCallback(ConsentViewResult::Failed(errorMessage));
}

// The view.

UsercentricsNativeProxyWrapper& UsercentricsConsentView::Bridge() {
    // Chosen once, at first use, and then kept; a bridge set through UseBridge beforehand skips
    // the search. The first inheriting type that can be instantiated wins, types that yield no
    // instance are passed over, and the Android wrapper is the fallback when none is left.
    if (!bridge) {
        const auto types = ReflectionUtility::GetInheritingTypes(engine::TypeOf<UsercentricsNativeProxyWrapper>());
        for (const engine::TypeInfo* type : types)
            if (auto made =
                    ReflectionUtility::CreateInstance(*type, engine::TypeOf<UsercentricsNativeProxyWrapper>())) {
                bridge = std::static_pointer_cast<UsercentricsNativeProxyWrapper>(made);
                break;
            }
        if (!bridge)
            bridge = std::make_shared<AndroidUsercentricsNativeProxyWrapper>();
    }
    return *bridge;
}

engine::Task<ConsentViewResult> UsercentricsConsentView::Show() {
    return ShowLayer(false);
}

engine::Task<ConsentViewResult> UsercentricsConsentView::ShowLegalConsentManagement() {
    return ShowLayer(true);
}

engine::Task<ConsentViewResult> UsercentricsConsentView::ShowLayer(bool management) {
    Log::InfoFormat(management ? "{0}::ShowConsentManagement" : "{0}::Show", std::string(ViewName));
    if (pending) {
        Log::Error(management ? "UsercentricsConsentView is unable to show consent management view, this instance is "
                                "already busy showing another view."
                              : "UsercentricsConsentView is unable to show consent view, this instance is already "
                                "busy showing another view.");
        // A second caller gets a task that is already complete, with no consents and no error, so
        // it does not wait and the running show is left alone.
        engine::TaskSource<ConsentViewResult> empty;
        empty.Succeed(ConsentViewResult());
        return empty.GetTask();
    }
    // Marks the view busy before the bridge is called, so that a show requested from within that
    // call is turned away as well.
    pending.emplace();
    // The callback works on this copy and not on the member, because pending may by then be reset
    // or belong to the next show while the bridge still holds the old callback.
    const engine::TaskSource<ConsentViewResult> source = *pending;
    // The callback completes the show it belongs to; once that is done, later answers change nothing.
    auto callback = [source](const ConsentViewResult& result) { source.Succeed(result); };
    if (management)
        Bridge().ShowSecondLayer(callback);
    else
        Bridge().ShowFirstLayerIfNeeded(callback);
    engine::Task<ConsentViewResult> task = source.GetTask();
    // Idle again once answered, so that the next show may begin.
    task.Then([this, life = std::weak_ptr<bool>(alive)] {
        // The task can outlive the view, and pending is a member, so it is touched only while the
        // view's own flag still exists.
        if (life.lock())
            pending.reset();
    });
    return task;
}

// Does not look at pending, so it also goes through while a show is running, and it neither starts
// nor ends one.
void UsercentricsConsentView::ReinitializeConsent() {
    Log::InfoFormat("{0}::ReinitializeConsent", std::string(ViewName));
    Bridge().ReinitializeConsent();
}

void Describe(engine::TypeBuilder<UsercentricsPopupLayout>& type) {
    type.Value("Default", UsercentricsPopupLayout::Default)
        .Value("Sheet", UsercentricsPopupLayout::Sheet)
        .Value("BottomPopup", UsercentricsPopupLayout::BottomPopup)
        .Value("CenterPopup", UsercentricsPopupLayout::CenterPopup)
        .Value("Fullscreen", UsercentricsPopupLayout::Fullscreen);
}

void Describe(engine::TypeBuilder<UsercentricsLoggerLevel>& type) {
    type.Value("None", UsercentricsLoggerLevel::None)
        .Value("Error", UsercentricsLoggerLevel::Error)
        .Value("Warning", UsercentricsLoggerLevel::Warning)
        .Value("Debug", UsercentricsLoggerLevel::Debug);
}

void UsercentricsConfigNode::Describe(engine::TypeBuilder<UsercentricsConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("settingsId", &UsercentricsConfigNode::settingsId);
    type.Field("ruleSetId", &UsercentricsConfigNode::ruleSetId);
    type.Field("alternativeRuleSetId", &UsercentricsConfigNode::alternativeRuleSetId);
    type.Field("popupLayout", &UsercentricsConfigNode::popupLayout);
    type.Field("shouldPauseOmbrel", &UsercentricsConfigNode::shouldPauseOmbrel);
    type.Field("loggerLevel", &UsercentricsConfigNode::loggerLevel);
    type.Field("forcePopupDisplay", &UsercentricsConfigNode::forcePopupDisplay);
}

void Describe(engine::TypeBuilder<UsercentricsNativeProxyWrapper>&) {}

void AndroidUsercentricsNativeProxyWrapper::Describe(engine::TypeBuilder<AndroidUsercentricsNativeProxyWrapper>& type) {
    // Bridge() searches for types that inherit from this base, so the search depends on the base
    // being declared here.
    type.Base<UsercentricsNativeProxyWrapper>();
}

void UsercentricsConsentView::Describe(engine::TypeBuilder<UsercentricsConsentView>& type) {
    type.Base<IConsentView>();
}

} // namespace Velmoran::Privacy::Usercentrics
