/*
 * Builds the tester panel for advertising: one collapsed section per known ad type, with buttons
 * that call the unit's controller and a log of the calls and events, then a more-games section
 * that talks to cross-promotion directly. Each ad type's section is built by one template,
 * instantiated for the result type whose name the service lists. Event handlers are tied to a
 * shared listener token that is renewed at every fill. Except for banners, a section also shows
 * the state of each provider, refreshed by repeating actions.
 */
#include "devtools/testergui/advertisements_foldout.h"

#include "ads/core/advertisements_config_node.h"
#include "ads/crosspromo/crosspromo_service.h"
#include "ads/service/advertisements_service.h"
#include "ads/units/ad_unit_controller.h"
#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/elements.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

namespace Velmoran::Advertisements {

namespace {
// The unit and more-games buttons use this placement; the buttons of a single provider use the
// next one, which tells the two kinds of call apart.
constexpr std::string_view Placement = "default";
constexpr std::string_view ProviderPlacement = "testergui";
constexpr engine::Color Highlight{0.6f, 0.3f, 0.7f, 0.8f};

std::string TimeLabel() {
    return fmt::format("(t={:.2f}s)", engine::Time::Realtime());
}

/// "IInterstitialAdResult" gives "Interstitial".
std::string ShortName(std::string_view resultName) {
    std::string name(resultName);
    // Case matters in the search, and only the first match of each part goes:
    // "IInterstitialAdResult" becomes "IInterstitialAd", then "IInterstitial".
    for (const std::string_view part : {"Result", "Ad"})
        if (const auto at = name.find(part); at != std::string::npos)
            name.erase(at, part.size());
    // Only one letter is taken, so the second "I" of "IInterstitial" stays as the start of the
    // word.
    if (!name.empty() && name.front() == 'I')
        name.erase(0, 1);
    return name;
}

/// A provider's name without "Provider" and without its unit's: "LevelPlay" for the mediation interstitials.
std::string ProviderLabel(std::string name, const std::string& unit) {
    for (const std::string& part : {std::string("Provider"), unit})
        if (const auto at = name.find(part); !part.empty() && at != std::string::npos)
            name.erase(at, part.size());
    return name;
}

// The choice is made at compile time because only the rewarded result is asked for WasRewarded;
// the other result types need not have it.
template <class T>
std::string FinishedLine(const T& result, const std::string& provider) {
    if constexpr (std::is_same_v<T, IRewardedAdResult>)
        return fmt::format("Finished Success:{} Rewarded:{} Clicked:{} \n{}", result.WasSuccess(), result.WasRewarded(),
                           result.WasClicked(), provider);
    else
        return fmt::format("Finished Success:{} Clicked:{}  \n{}", result.WasSuccess(), result.WasClicked(), provider);
}

template <class T>
std::string ShowLine(const std::string& unit, const T& result) {
    if constexpr (std::is_same_v<T, IRewardedAdResult>)
        return fmt::format("ShowResult Callback: {} WasRewarded:{} Result: {} {}", unit, result.WasRewarded(),
                           result.ToString(), TimeLabel());
    else
        return fmt::format("ShowResult Callback for {} Result: {} {}", unit, result.ToString(), TimeLabel());
}
} // namespace

AdvertisementsFoldout::AdvertisementsFoldout() : listener(std::make_unique<engine::Tracked>()) {}
AdvertisementsFoldout::~AdvertisementsFoldout() = default;

// The token is replaced before any section subscribes, so the handlers added below all belong to
// the new one. While advertising is off, the method ends after the notice and the more-games
// section, and no controller is looked up.
void AdvertisementsFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    // Listening anew: a panel filled again must not log every event twice.
    listener = std::make_unique<engine::Tracked>();
    if (!AdvertisementsService::SwitchedOn()) {
        factory.AddLabel(fmt::format("Advertising is off in this build: no ad unit exists.\nSwitch it on with "
                                     "AdvertisementsConfigNode/desktopStandIn or the remote value {}=true.",
                                     AdvertisementsService::RemoteSwitch));
        AddMoreGames(factory);
        return;
    }
    factory.AddLabel("Available ad units:");
    // Turns the names known at run time into template arguments. A kind whose name matches none of
    // these branches gets no section and no message, so a new ad type needs a branch here.
    for (const AdTypeCatalogue::Kind& kind : AdvertisementsService::GetAdResultTypes()) {
        if (kind.resultName == IBannerAdResult::ResultName)
            AddUnit<IBannerAdResult>(factory);
        else if (kind.resultName == IInterstitialAdResult::ResultName)
            AddUnit<IInterstitialAdResult>(factory);
        else if (kind.resultName == IRewardedAdResult::ResultName)
            AddUnit<IRewardedAdResult>(factory);
        else if (kind.resultName == IMoreGamesAdResult::ResultName)
            AddUnit<IMoreGamesAdResult>(factory);
    }
    AddMoreGames(factory);
}

void AdvertisementsFoldout::AddMoreGames(TesterGUI::IElementFactory& factory) {
    // Straight from cross-promotion, past the advertisements service, so that it is there also while advertising is
    // off.
    const auto section = factory.AddSubFactory("MoreGames");
    section->SetIsExpanded(false);
    const std::shared_ptr<TesterGUI::ILogFoldout> lines = section->GetLogFoldout("Logs");
    // Looked up at each press and not once at fill time, so a service that appears after the panel
    // was built is still found. Both lookups can come back empty, which is why the callers test
    // the pointer.
    const auto service = [] {
        const auto found = Core::GetService<CrossPromo::CrossPromoService>();
        return found ? found.get() : CrossPromo::CrossPromoService::Current();
    };
    section->AddButton("ShowMoreGames()", [this, service, lines] {
        lines->LogSent(fmt::format("Called: ShowMoreGames(\"{}\");", Placement));
        CrossPromo::CrossPromoService* promotions = service();
        const auto ad = promotions ? promotions->GetAd(CrossPromo::AdUnit::MoreGames, std::string(Placement)) : nullptr;
        // A missing service and a missing ad end in the same log line.
        if (!ad) {
            lines->LogIncoming(fmt::format("No more-games page is ready {}", TimeLabel()));
            return;
        }
        // The handlers are added before the call to Show, so an event raised during that call is
        // logged as well.
        ad->Shown.Add(listener.get(), [lines] { lines->LogIncoming("Shown event " + TimeLabel()); });
        ad->ShowFailed.Add(listener.get(), [lines] { lines->LogIncoming("ShowFailed event " + TimeLabel()); });
        ad->Clicked.Add(listener.get(), [lines] { lines->LogIncoming("Clicked event " + TimeLabel()); });
        ad->Hidden.Add(listener.get(), [lines] { lines->LogIncoming("Hidden event " + TimeLabel()); });
        ad->Show();
    });
    section->AddButton("IsMoreGamesAvailable()", [service, lines] {
        CrossPromo::CrossPromoService* promotions = service();
        const bool available =
            promotions && promotions->IsAdAvailable(CrossPromo::AdUnit::MoreGames, std::string(Placement));
        lines->LogIncoming(fmt::format("MoreGames available: {} {}", available, TimeLabel()));
    });
    section->Add(lines->GetElement());
    section->AddButton("Clear", [lines] { lines->Clear(); });
}

// Builds one unit's section. Without a controller the section still appears: an error is logged,
// the buttons only log their call, no events are subscribed and the status part has no provider
// rows.
template <class T>
void AdvertisementsFoldout::AddUnit(TesterGUI::IElementFactory& factory) {
    const std::string unitName(T::AdUnitName);
    const std::string shortName = ShortName(T::ResultName);
    auto* service = AdvertisementsService::Current();
    // Null when there is no service, when it has no controller for this name, or when the
    // controller is made for another result type.
    const auto controller =
        std::dynamic_pointer_cast<AdUnitController<T>>(service ? service->GetAdUnitController(T::ResultName) : nullptr);
    if (!controller)
        Log::Error(fmt::format("[TesterGUIAdUnitTester:{}] Controller was not returned", T::ResultName));

    const auto section = factory.AddSubFactory(unitName);
    section->SetIsExpanded(false);
    const std::shared_ptr<TesterGUI::ILogFoldout> lines = section->GetLogFoldout("Logs");
    // The logging functions below end up in the controller's event handlers, so they hold the
    // section weakly: the handlers do not keep it alive, and once it is gone they log nothing.
    const std::weak_ptr<TesterGUI::IElementFactory> weakSection = section;
    // On from the start; once the section has been opened or closed, only while it is open.
    auto touched = std::make_shared<bool>(false);
    // Both flags are shared pointers because the lambdas copy their captures: the repeating action
    // writes "touched" and the logging test reads that same value. Opening and closing the section
    // between two runs of the action goes unnoticed.
    auto wasOpen = std::make_shared<bool>(section->IsExpanded());
    section->ExecuteEvery(
        [section = section.get(), touched, wasOpen] {
            if (section->IsExpanded() != *wasOpen) {
                *touched = true;
                *wasOpen = section->IsExpanded();
            }
        },
        100);
    // A section that was never opened logs although it is closed; after being opened it goes on
    // logging, and after being closed again it stops until the next opening.
    const auto logging = [weakSection, touched] {
        const auto open = weakSection.lock();
        return open && (!*touched || open->IsExpanded());
    };
    const auto incoming = [lines, logging](std::string line) {
        if (logging())
            lines->LogIncoming(std::move(line));
    };
    const auto sent = [lines, logging](std::string line) {
        if (logging())
            lines->LogSent(std::move(line));
    };

    section->AddButton("Show()", [controller, unitName, incoming, sent] {
        // Logged ahead of the call, so that this line stands above the result even if the callback
        // runs before Show returns.
        sent(fmt::format("Called: Show(OnShowResult,\"{}\");", Placement));
        if (controller)
            controller->Show([unitName, incoming](std::shared_ptr<T> result) { incoming(ShowLine(unitName, *result)); },
                             std::string(Placement));
    });
    // The button is kept in a variable because its text colour may change once the configuration
    // has been read.
    const auto prepare = section->AddButton("Prepare()", [controller, unitName, incoming, sent] {
        sent(fmt::format("Called: .Prepare(OnPrepare,\"{}\");", Placement));
        if (controller)
            controller->Prepare(
                [unitName, incoming](bool ready) {
                    incoming(fmt::format("PrepareResult Callback for {} Ready : {} {}", unitName, ready, TimeLabel()));
                },
                std::string(Placement));
    });
    const auto node = Core::Config
                          ? Core::Config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey)
                          : nullptr;
    // Without a configuration or its node this is false, so the label then reads "Disabled" and
    // the error below tells that the setting could not be read.
    const bool autoPrepare = node && node->GetConfigForAdUnit(T::ResultName).autoPrepare;
    if (!node)
        Log::Error(fmt::format("[TesterGUIAdUnitTester:{}] Config node was not returned", T::ResultName));
    section->AddLabel(std::string("Auto prepare: ") + (autoPrepare ? "Enabled" : "Disabled"));
    // Only the text is dimmed; preparing by hand still works.
    if (autoPrepare)
        prepare->textColor = engine::Color{1, 1, 1, 0.8f};
    // Hide and Destroy belong to the banner's own controller interface, so the common controller
    // is cast to it. The cast gives null for a missing controller, and the buttons then only log.
    if constexpr (std::is_same_v<T, IBannerAdResult>) {
        section->AddLabel("Hide:");
        const auto banner = std::dynamic_pointer_cast<IBannerController>(controller);
        section->AddButton("Hide()", [banner, sent] {
            sent("Called: Hide();");
            if (banner)
                banner->Hide();
        });
        section->AddButton("Destroy()", [banner, sent] {
            sent("Called: Destroy()");
            if (banner)
                banner->Destroy();
        });
    }
    // The log was created before the buttons because their handlers capture it; its element takes
    // its place only here, beneath them.
    section->Add(lines->GetElement());
    section->AddButton("Clear", [lines] { lines->Clear(); });

    // These handlers write through the same test as the buttons, so events of a closed section
    // that was opened before are dropped and not kept for later.
    if (controller) {
        controller->Ready.Add(listener.get(), [incoming] { incoming("Ready event"); });
        controller->Showing.Add(listener.get(), [incoming] { incoming("Showing event"); });
        controller->Clicked.Add(listener.get(), [incoming] { incoming("Clicked event"); });
        controller->WillShow.Add(listener.get(), [incoming] { incoming("WillShow event"); });
        controller->ShowFailed.Add(listener.get(), [incoming] { incoming("ShowFailed event"); });
        controller->PrepareFailed.Add(listener.get(), [incoming] { incoming("PrepareFailed event"); });
        controller->Finished.Add(listener.get(), [incoming](const std::shared_ptr<T>& result) {
            incoming(FinishedLine(*result, result->ProviderType()));
        });
    }
    // Banners get no status part. With no else branch, the code below is still instantiated for
    // the banner type and has to compile for it.
    if constexpr (std::is_same_v<T, IBannerAdResult>)
        return;

    const auto status = section->AddSubFactory("Controller Status " + shortName);
    status->SetIsExpanded(false);
    // Pairs each provider with its name label, so that the refresh further down can find the label
    // to highlight.
    std::vector<std::pair<std::shared_ptr<IAdUnitProvider<T>>, std::shared_ptr<TesterGUI::Label>>> rows;
    if (controller)
        for (const auto& provider : controller->Providers()) {
            const auto name = status->AddLabel(ProviderLabel(provider->TypeName(), shortName));
            const auto buttons = status->AddRow();
            // These two buttons call the provider itself, past the controller, and write no line
            // of their own to the log.
            buttons->AddButton("Prepare", [provider] { provider->Prepare(std::string(ProviderPlacement)); });
            buttons->AddButton("Show", [provider] { provider->Show(std::string(ProviderPlacement)); });
            const auto state = status->AddLabel("");
            status->ExecuteEvery(
                [provider, state] {
                    state->text = fmt::format("   Status: [{}]\n   [Ready:{}]", AdStateName(provider->State()),
                                              provider->IsReady());
                },
                100, true);
            rows.emplace_back(provider, name);
        }
    status->AddLabel("Controller status:");
    const auto active = status->AddLabel("");
    // The rows are copied into the action, so they must be complete before this point; a row added
    // later would never be highlighted.
    status->ExecuteEvery(
        [controller, rows, active, shortName] {
            if (!controller)
                return;
            // All highlights are cleared before the active provider is looked up, so none stays
            // behind when the provider changes or there is none any more.
            for (const auto& [provider, label] : rows)
                label->background.reset();
            const auto current = controller->CurrentProvider();
            if (!current) {
                active->text = fmt::format("No active provider: [Null] [State:{}]", AdStateName(controller->State()));
                return;
            }
            active->text = fmt::format("Active provider: [{}]\n[Ready:{}] [State:{}]",
                                       ProviderLabel(current->TypeName(), shortName), current->IsReady(),
                                       AdStateName(controller->State()));
            // Providers are compared by identity, not by name; an active provider without a row is
            // named in the text but highlights nothing.
            for (const auto& [provider, label] : rows)
                if (provider == current)
                    label->background = Highlight;
        },
        100, true);
}

void AdvertisementsFoldout::Describe(engine::TypeBuilder<AdvertisementsFoldout>& type) {
    type.Base<TesterGUI::ITesterGUIFoldout>();
}

} // namespace Velmoran::Advertisements
