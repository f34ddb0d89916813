/*
 * Collects the player's privacy consents through configured views, keeps the answers in memory and
 * announces them. On initialization the configuration becomes a sorted list of views, and the
 * kinds marked automatic are asked for at once. An ask awaits the matching views one after
 * another, gathers their answers and hands them to ApplyConsentChange, which stores them by
 * service and raises the events. The advertising-identifier view draws nothing itself: it awaits
 * the advertising-id service, whose one shared task is completed by the platform's callback. That
 * service therefore has to be initialized before the consent service.
 */
#include "services/consent/consent_service.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"
#include "platform/advertising_id.h"
#include "services/consent/desktop_stand_ins.h"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>

namespace Velmoran::Privacy {

namespace {

constexpr std::string_view Service = "ConsentService";
constexpr std::string_view ConfigName = "ConsentConfigNode";
/// The single kinds in the order they are asked for: the legal consents before the advertising identifier.
constexpr ConsentType ConsentPriority[] = {ConsentType::Legal, ConsentType::AdvertisingIdentifier};

// A mask ranks by its most urgent kind: Legal together with AdvertisingIdentifier gives 0,
// AdvertisingIdentifier alone gives 1.
int PriorityOf(ConsentType mask) {
    for (int i = 0; i < static_cast<int>(std::size(ConsentPriority)); ++i)
        if (SharesAny(mask, ConsentPriority[i]))
            return i;
    // A mask with neither kind sorts behind every other.
    return INT_MAX;
}

// False for None and for a mask of both kinds, which is how GetConsents turns those away.
bool IsSingle(ConsentType type) {
    return type == ConsentType::Legal || type == ConsentType::AdvertisingIdentifier;
}

} // namespace

// Joins the names in ConsentPriority order, so a mask of both kinds reads "Legal,
// AdvertisingIdentifier" however it was put together, and a mask of neither reads "None".
std::string NameOf(ConsentType type) {
    std::string name;
    for (const ConsentType single : ConsentPriority)
        if (SharesAny(type, single))
            name += (name.empty() ? "" : ", ") +
                    std::string(single == ConsentType::Legal ? "Legal" : "AdvertisingIdentifier");
    return name.empty() ? "None" : name;
}

std::string_view NameOf(ConsentStatus status) {
    switch (status) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::Granted: return "Granted";
    case ConsentStatus::Denied: return "Denied";
    case ConsentStatus::Unavailable: return "Unavailable";
    }
    // Reached only by a value outside the cases above.
    return "Unknown";
}

// The advertising-id service.

engine::Task<AdvertisingIdInfo> AdvertisingIdService::GetAdvertisingIdInfoAsync() {
    Log::InfoFormat("{0}::GetAdvertisingIdInfo", std::string("AdvertisingIdService"));
    // The pending task outlives the answer, so a caller who comes after it gets the same completed
    // task and the device is not asked again.
    if (!pending) {
        // Has to exist before the fetch: a platform that answers within the call would otherwise
        // find no task to complete, and the callers would wait for good.
        pending.emplace();
        FetchAdvertisingIdInfo();
    }
    return pending->GetTask();
}

ConsentStatus AdvertisingIdService::GetCachedConsentStatus() const {
    return cached ? cached->ConsentStatus : ConsentStatus::Unknown;
}

void AdvertisingIdService::OnAdvertisingIdInfoReceived(const AdvertisingIdInfo& info) {
    // The identifier itself stays out of the log: only whether it may be used is written.
    Log::InfoFormat("{0}::OnAdvertisingIdInfoReceived AdvertisingIdInfo.ConsentStatus: {1}",
                    std::string("AdvertisingIdService"), std::string(NameOf(info.ConsentStatus)));
    // The first answer is always stored and announced, even if its status is Unknown, because
    // nothing is cached yet. The cache is written before the event is raised, so a handler that
    // calls GetCachedConsentStatus already sees the new status. Tasks waiting on the answer
    // complete after the event.
    if (!cached || cached->ConsentStatus != info.ConsentStatus) {
        cached = info;
        ConsentStatusChanged.Raise(info.ConsentStatus);
    }
    // Empty when an answer is handed in before anyone has asked; the cache and the event still
    // work then.
    if (pending)
        pending->Succeed(info);
}

void AndroidAdvertisingIdService::FetchAdvertisingIdInfo() {
    Log::InfoFormat("{0}::FetchAdvertisingIdInfo", std::string("AdvertisingIdService"));
    // The platform may answer after this service is gone. The callback holds a token of the
    // service's life beside the raw pointer and has to check it before it touches any member.
    const engine::LifeToken life = Life();
    holdvane::platform::IAdvertisingIdPlatform::Instance().FetchAdvertisingIdInfo(
        [this, life](bool limited, const std::string& id, const std::string& error) {
            if (!life.IsAlive())
                return;
            Log::InfoFormat("{0}::AdvertisingIdInfoReceived isLimitAdTrackingEnabled: {1} errorMessage: {2}",
                            std::string("AdvertisingIdService"), limited ? "True" : "False", error);
            // Limited tracking counts as a refusal: limited = true is passed on as Denied, false
            // as Granted.
            OnAdvertisingIdInfoReceived({true, id, limited ? ConsentStatus::Denied : ConsentStatus::Granted, error});
        });
}

// The advertising-identifier view.

engine::Task<ConsentViewResult> AdvertisingIdentifierConsentView::Show() {
    // A missing service is reported as a failed result, not an exception, so AskForConsentAsync
    // can note the error and go on to its next view.
    const auto service = Core::GetService<IAdvertisingIdService>();
    if (!service)
        co_return ConsentViewResult::Failed("The advertising-id service is not running.");
    const AdvertisingIdInfo info = co_await service->GetAdvertisingIdInfoAsync();
    co_return ConsentViewResult({Consent(ConsentType::AdvertisingIdentifier, info.ConsentStatus)});
}

// The returned task has already failed with a logic_error, unlike Show, which reports its failures
// inside the result.
engine::Task<ConsentViewResult> AdvertisingIdentifierConsentView::ShowLegalConsentManagement() {
    engine::TaskSource<ConsentViewResult> failed;
    failed.Fail(
        std::make_exception_ptr(std::logic_error("AdvertisingIdentifierConsentView has no consent management")));
    return failed.GetTask();
}

// The consent service.

void ConsentService::OnInitialize() {
    holdvane::ConfigureConsentStandIns();
    // The configuration Core already holds is preferred; it is loaded here only when Core has
    // none.
    const auto config = Core::Config ? Core::Config : Config::ConfigTools::LoadConfig();
    configNode = config->GetConfigNode<ConsentConfigNode>(ConsentConfigNode::ConfigKey);
    // A node without its list configures nothing and says nothing; only a missing node is an error.
    if (!configNode)
        Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.", std::string(ConfigName),
                         std::string(Service));
    // Has to run before the automatic ask, which is checked against supportedConsentTypes. Until
    // the views are built that mask is None, and every kind would be refused as unsupported.
    BuildViewInfos();
    // Initialization does not wait for the answers; they reach the game through the events.
    AskForConsentAutomatically();
}

// With the supported kinds back at None, a later ask for any kind fails as unsupported until the
// service is initialized again. The stored consents are left as they are.
void ConsentService::OnDeinitialize() {
    consentViewInfos.clear();
    supportedConsentTypes = ConsentType::None;
    didAskForConsent.clear();
}

// Merges the entries by view name, so a view that serves several kinds is shown once per ask. Two
// entries naming the same view, one for Legal and one for AdvertisingIdentifier, become one info
// with both kinds and priority 0.
void ConsentService::BuildViewInfos() {
    consentViewInfos.clear();
    supportedConsentTypes = ConsentType::None;
    if (!configNode || !configNode->consentTypeViewConfigurations)
        return;
    for (const ConsentTypeViewConfiguration& entry : *configNode->consentTypeViewConfigurations) {
        // An empty name adds no view and no supported kind. GetConsents reads the same entry as
        // Unavailable for the advertising identifier.
        if (entry.consentViewTypeName.empty())
            continue;
        auto found = std::find_if(consentViewInfos.begin(), consentViewInfos.end(),
                                  [&](const ConsentViewInfo& info) { return info.name == entry.consentViewTypeName; });
        if (found == consentViewInfos.end()) {
            const engine::TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(entry.consentViewTypeName);
            // An entry whose type is unknown or is not a consent view is skipped alone; the rest
            // of the list is still used. Its kinds stay unsupported unless another entry covers
            // them.
            if (!type || !type->Is(engine::TypeOf<IConsentView>())) {
                Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", std::string(Service),
                                 entry.consentViewTypeName, std::string(ConfigName));
                continue;
            }
            consentViewInfos.push_back({type, entry.consentViewTypeName, ConsentType::None});
            // The insertion may have moved the vector's storage, so the iterator is taken anew.
            found = std::prev(consentViewInfos.end());
        }
        found->consentType |= entry.consentType;
        supportedConsentTypes |= entry.consentType;
    }
    // Sorted only after merging, since a later entry can raise a view's priority. The stable sort
    // keeps the configured order between views of equal priority.
    std::stable_sort(consentViewInfos.begin(), consentViewInfos.end(),
                     [](const ConsentViewInfo& a, const ConsentViewInfo& b) {
                         return PriorityOf(a.consentType) < PriorityOf(b.consentType);
                     });
}

// The static cast relies on BuildViewInfos, which admits only types that pass the IConsentView
// check. Both callers test the result for null.
std::shared_ptr<IConsentView> ConsentService::CreateView(const ConsentViewInfo& info) const {
    return std::static_pointer_cast<IConsentView>(
        ReflectionUtility::CreateInstance(*info.consentViewType, engine::TypeOf<IConsentView>()));
}

engine::Task<> ConsentService::AskForConsentAutomatically() {
    Log::InfoFormat("{0} {1}", std::string(Service), "AskForConsentAutomatically");
    if (!configNode || !configNode->consentTypeViewConfigurations)
        co_return;
    ConsentType types = ConsentType::None;
    // Entries without a view must stay out, because one unsupported kind fails the whole ask. With
    // Legal backed by a view and AdvertisingIdentifier left unnamed, both automatic, the mask is
    // Legal alone; with both in it, the ask would be refused before the legal view was shown.
    for (const ConsentTypeViewConfiguration& entry : *configNode->consentTypeViewConfigurations)
        if (entry.askForConsentAutomatically && !entry.consentViewTypeName.empty())
            types |= entry.consentType;
    if (types != ConsentType::None)
        co_await AskForConsentAsync(types);
}

engine::Task<ConsentViewResult> ConsentService::AskForConsentAsync(ConsentType consentType) {
    std::vector<Consent> collected;
    std::map<ConsentType, std::string> errors;
    // All or nothing: asking for both kinds while only Legal is supported leaves
    // AdvertisingIdentifier missing, and no view is shown.
    const ConsentType missing = consentType & ~supportedConsentTypes;
    if (missing != ConsentType::None) {
        Log::ErrorFormat("{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. "
                         "Configure consent views for missing types in '{4}'.",
                         std::string(Service), "AskForConsentAsync", NameOf(missing), NameOf(supportedConsentTypes),
                         std::string(ConfigName));
        const std::string error = "Unable to ask for consent. Unsupported consent type.";
        AskForConsentFailed.Raise(error);
        co_return ConsentViewResult::Failed(error);
    }
    // The list may change while a view is showing; each ask works on its own copy.
    const std::vector<ConsentViewInfo> infos = consentViewInfos;
    for (const ConsentViewInfo& info : infos) {
        // One shared kind is enough. A view configured for both kinds is shown whole, and all its
        // answers are kept, even when only one of them was asked for.
        if (!SharesAny(info.consentType, consentType))
            continue;
        const std::string& viewName = info.consentViewType->name;
        Log::InfoFormat("{0} {1} for type {2} using view {3}.", std::string(Service), "AskForConsentAsync",
                        NameOf(info.consentType), viewName);
        const std::shared_ptr<IConsentView> view = CreateView(info);
        // The view itself must support every kind it is configured for.
        // AdvertisingIdentifierConsentView configured for both kinds would lack Legal. Such a
        // mismatch ends the whole ask, whereas a view that merely fails is noted and the next one
        // follows.
        if (!view || !Contains(view->SupportedConsentTypes(), info.consentType)) {
            const ConsentType lacking = view ? info.consentType & ~view->SupportedConsentTypes() : info.consentType;
            Log::ErrorFormat("{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' "
                             "failed. Fix configuration in '{5}'.",
                             std::string(Service), "AskForConsentAsync", viewName, NameOf(lacking), NameOf(consentType),
                             std::string(ConfigName));
            const std::string error = "Configuration error. Invalid consent type for view.";
            AskForConsentFailed.Raise(error);
            co_return ConsentViewResult::Failed(error);
        }
        // Marked before the view is shown, so DidAskForConsent is already true while it is open
        // and stays true if it fails. The marks follow what the view supports, not what it was
        // configured for.
        for (const ConsentType single : ConsentPriority)
            if (Contains(view->SupportedConsentTypes(), single))
                didAskForConsent[single] = true;
        const ConsentViewResult result = co_await view->Show();
        std::string line = fmt::format("{} AskForConsentAsync for type {} using view {}. Result is ", Service,
                                       NameOf(info.consentType), viewName);
        if (result.Succeeded())
            for (const Consent& consent : result.Consents)
                line += fmt::format("\n{} : {} : {}", NameOf(consent.Type), consent.ServiceIdentifier,
                                    NameOf(consent.Status));
        else
            line += fmt::format("an error: '{}'.", result.Error);
        Log::Info(line);
        if (result.Succeeded()) {
            collected.insert(collected.end(), result.Consents.begin(), result.Consents.end());
        } else {
            AskForConsentFailed.Raise(result.Error);
            // Keyed by the view's configured kinds: a second failing view with the same mask
            // replaces the first one's text.
            errors[info.consentType] = result.Error;
        }
    }
    // Applied once, after the last view, so ConsentChanged is raised once per kind even when
    // several views answered for it. Answers of the views that succeeded count although another
    // failed. This has to come before the list is moved into the result.
    ApplyConsentChange(collected);
    // An empty error is a success, and the errors are empty then.
    std::string error = errors.empty() ? std::string() : "Error while showing consents in at least one consent view.";
    // This release of the analyser reads the value of a co_return twice and takes the second read for a use after
    // the move.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.Move)
    co_return ConsentViewResult(std::move(collected), std::move(error), std::move(errors));
}

engine::Task<ConsentViewResult> ConsentService::OpenConsentManagementAsync() {
    // The match is exact: a view merged from Legal and another kind has a different mask and is
    // not found here.
    const auto legal = std::find_if(consentViewInfos.begin(), consentViewInfos.end(),
                                    [](const ConsentViewInfo& info) { return info.consentType == ConsentType::Legal; });
    if (legal == consentViewInfos.end())
        co_return ConsentViewResult::Failed("Unable to open consent management: legal consent view is not configured.");
    const std::shared_ptr<IConsentView> view = CreateView(*legal);
    if (!view)
        co_return ConsentViewResult::Failed("Unable to open consent management: legal consent view is not configured.");
    ConsentViewResult result = co_await view->ShowLegalConsentManagement();
    // A failed result changes no stored consent and goes back to the caller as it is.
    if (result.Succeeded())
        ApplyConsentChange(result.Consents);
    co_return result;
}

// Works in two passes, so every consent is stored before the first ConsentChanged is raised. Two
// Legal consents and one AdvertisingIdentifier raise ConsentStatusChanged three times, then
// ConsentChanged twice, in the order the kinds first appeared.
void ConsentService::ApplyConsentChange(const std::vector<Consent>& changes) {
    std::vector<ConsentType> changedTypes;
    for (const Consent& consent : changes) {
        if (std::find(changedTypes.begin(), changedTypes.end(), consent.Type) == changedTypes.end())
            changedTypes.push_back(consent.Type);
        // A consent without a service has no key to be stored under and is only announced. For a
        // repeated service the last answer wins.
        if (!consent.ServiceIdentifier.empty())
            consents.insert_or_assign(consent.ServiceIdentifier, consent);
        ConsentStatusChanged.Raise(consent.Type, consent.ServiceIdentifier, consent.Status);
    }
    for (const ConsentType type : changedTypes)
        ConsentChanged.Raise(type);
}

std::vector<Consent> ConsentService::GetConsents(ConsentType consentType) const {
    if (!IsSingle(consentType)) {
        Log::WarningFormat("{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of bitmask.",
                           std::string(Service), "GetConsents", "consentType");
        return {};
    }
    // The advertising identifier is answered from its own service's cache, not from the stored
    // consents, and always gives exactly one element.
    if (consentType == ConsentType::AdvertisingIdentifier) {
        // Set by an entry for exactly this kind with no view name. It outweighs any other entry,
        // and the status is then Unavailable without the service being consulted.
        bool notAsked = false;
        if (configNode && configNode->consentTypeViewConfigurations)
            for (const ConsentTypeViewConfiguration& entry : *configNode->consentTypeViewConfigurations)
                notAsked |=
                    entry.consentType == ConsentType::AdvertisingIdentifier && entry.consentViewTypeName.empty();
        ConsentStatus status = ConsentStatus::Unavailable;
        if (!notAsked) {
            const auto service = Core::GetService<IAdvertisingIdService>();
            // Unknown stands both for a service that is not running and for a device that has not
            // answered yet.
            status = service ? service->GetCachedConsentStatus() : ConsentStatus::Unknown;
        }
        return {Consent(ConsentType::AdvertisingIdentifier, status)};
    }
    std::vector<Consent> legal;
    // The map is ordered by key, so the legal consents come out sorted by service identifier; the
    // list is empty before any answer.
    for (const auto& [id, consent] : consents)
        if (consent.Type == ConsentType::Legal)
            legal.push_back(consent);
    return legal;
}

ConsentStatus ConsentService::GetConsentStatus(const std::string& serviceId) const {
    const auto found = consents.find(serviceId);
    return found == consents.end() ? ConsentStatus::Unknown : found->second.Status;
}

bool ConsentService::DidAskForConsent(ConsentType consentType) const {
    // Without this check an empty mask would pass the loop untested and count as asked.
    if (consentType == ConsentType::None)
        return false;
    for (const ConsentType single : ConsentPriority)
        if (Contains(consentType, single)) {
            const auto found = didAskForConsent.find(single);
            // One unasked kind is enough for false: after a legal-only view, a mask of both kinds
            // still gives false.
            if (found == didAskForConsent.end() || !found->second)
                return false;
        }
    return true;
}

// Descriptions.

void Describe(engine::TypeBuilder<ConsentType>& type) {
    type.Value("None", ConsentType::None)
        .Value("Legal", ConsentType::Legal)
        .Value("AdvertisingIdentifier", ConsentType::AdvertisingIdentifier)
        .Value("All", ConsentType::All);
}

void Describe(engine::TypeBuilder<ConsentStatus>& type) {
    type.Value("Unknown", ConsentStatus::Unknown)
        .Value("Granted", ConsentStatus::Granted)
        .Value("Denied", ConsentStatus::Denied)
        .Value("Unavailable", ConsentStatus::Unavailable);
}

void ConsentTypeViewConfiguration::Describe(engine::TypeBuilder<ConsentTypeViewConfiguration>& type) {
    type.Field("consentType", &ConsentTypeViewConfiguration::consentType);
    type.Field("consentViewTypeName", &ConsentTypeViewConfiguration::consentViewTypeName);
    type.Field("askForConsentAutomatically", &ConsentTypeViewConfiguration::askForConsentAutomatically);
}

void ConsentConfigNode::Describe(engine::TypeBuilder<ConsentConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("consentTypeViewConfigurations", &ConsentConfigNode::consentTypeViewConfigurations);
}

void Describe(engine::TypeBuilder<IConsentView>&) {}

void Describe(engine::TypeBuilder<IConsentService>& type) {
    type.Base<ICoreService>();
    type.Attribute(ServiceIdentifyingType{});
}

void Describe(engine::TypeBuilder<IAdvertisingIdService>& type) {
    type.Base<ICoreService>();
    type.Attribute(ServiceIdentifyingType{});
}

void AdvertisingIdService::Describe(engine::TypeBuilder<AdvertisingIdService>& type) {
    type.Base<CoreService, IAdvertisingIdService>();
}

void AndroidAdvertisingIdService::Describe(engine::TypeBuilder<AndroidAdvertisingIdService>& type) {
    type.Base<AdvertisingIdService>();
}

void AdvertisingIdentifierConsentView::Describe(engine::TypeBuilder<AdvertisingIdentifierConsentView>& type) {
    // BuildViewInfos tests for this base; without it the view would be rejected as not found.
    type.Base<IConsentView>();
}

void ConsentService::Describe(engine::TypeBuilder<ConsentService>& type) {
    type.Base<CoreService, IConsentService>();
    // An automatic ask can start inside OnInitialize, and its advertising-identifier view fails if
    // the advertising-id service is not running by then. The service is named by a string, so
    // renaming that class means changing this too.
    type.Attribute(InitializeAfterServices{{"Velmoran.Privacy.AndroidAdvertisingIdService"}});
}

} // namespace Velmoran::Privacy
