/*
 * Fills a test panel for cross-promotion ads and runs an extra showcase scene on top of the game.
 * Buttons look up the service when pressed, fetch an ad, attach handlers under a shared listener
 * and then show it, so the ad's events come back as messages. The showcase is separate from the
 * panel's state: it is driven by static functions, which are also registered as commands, and a
 * file-wide watch that exists only while it is up. Opening starts the watch and closing ends it,
 * which also returns input to the game.
 */
#include "devtools/testergui/crosspromo_foldout.h"

#include "ads/crosspromo/banner.h"
#include "ads/crosspromo/crosspromo_service.h"
#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/elements.h"
#include "engine/core/ref.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

namespace Velmoran::CrossPromo {

namespace {

// There is no default case, so a value outside the enumerators falls through to "Unknown". The
// names go into button labels as well as messages.
std::string UnitName(AdUnit unit) {
    switch (unit) {
    case AdUnit::EmbeddedSquare: return "EmbeddedSquare";
    case AdUnit::Banner: return "Banner";
    case AdUnit::Interstitial: return "Interstitial";
    case AdUnit::Rewarded: return "Rewarded";
    case AdUnit::MoreGames: return "MoreGames";
    case AdUnit::InteractiveIcon: return "InteractiveIcon";
    }
    return "Unknown";
}

// Asks the core first and falls back to the service's own current instance. The result can be
// null, and callers test for it. Buttons call this at each press instead of keeping a pointer, so
// they find a service that was set up after the panel was filled.
CrossPromoService* Service() {
    if (const auto service = Core::GetService<CrossPromoService>())
        return service.get();
    return CrossPromoService::Current();
}

} // namespace

CrossPromoTesterGUIFoldout::CrossPromoTesterGUIFoldout() : listener(std::make_unique<engine::Tracked>()) {}
CrossPromoTesterGUIFoldout::~CrossPromoTesterGUIFoldout() = default;

void CrossPromoTesterGUIFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    // Each fill starts with a new owner for the event handlers. Buttons read listener when
    // pressed, so they attach to the current one.
    listener = std::make_unique<engine::Tracked>();
    CrossPromoService* service = Service();
    // A message of the panel shows in its list of messages and goes to the log.
    const std::shared_ptr<TesterGUI::ILogFoldout> messages = factory.AddLogFoldout("Messages");
    // Holds the list by shared pointer, so copies of this function inside event handlers keep it
    // alive. The text is logged first because the move leaves it unspecified.
    const auto message = [messages](std::string text) {
        Log::Info(text);
        messages->Log(std::move(text));
    };

    // These two choices are offered even without a service or configuration. Further queues are
    // read once per fill, so a later change shows only after the panel is filled again.
    std::vector<std::string> choices{"default", "offline"};
    if (service && service->ConfigNode() && service->ConfigNode()->additionalQueues)
        for (const std::string& queue : *service->ConfigNode()->additionalQueues)
            choices.push_back(queue);
    factory.AddLabel("Placement");
    factory.AddDropdownField(
        "", [this](const std::string& choice) { placement = choice; }, choices);

    factory.AddLabel("Show ads");
    // This outer function may capture by reference because it is used only during the fill. The
    // button's handler runs later and therefore copies unit and message.
    const auto showButton = [&](AdUnit unit) {
        factory.AddButton(fmt::format("Show {0}", UnitName(unit)), [this, unit, message] {
            CrossPromoService* current = Service();
            const std::shared_ptr<IAd> ad = current ? current->GetAd(unit, placement) : nullptr;
            if (!ad) {
                Log::Info("no ad");
                return;
            }
            const std::string name = UnitName(unit);
            // Each press listens again, so an ad taken twice reports its events twice.
            ad->Shown.Add(listener.get(), [message, name] { message(fmt::format("{0} {1} Shown", Tag, name)); });
            ad->ShowFailed.Add(listener.get(),
                               [message, name] { message(fmt::format("{0} {1} ShowFailed", Tag, name)); });
            ad->Hidden.Add(listener.get(), [message, name] { message(fmt::format("{0} {1} Hidden", Tag, name)); });
            ad->Clicked.Add(listener.get(), [message, name] { message(fmt::format("{0} {1} Clicked", Tag, name)); });
            // Comes after the handlers are attached, so events raised during the call itself are
            // reported too.
            ad->Show();
        });
    };
    showButton(AdUnit::Rewarded);
    showButton(AdUnit::Interstitial);
    showButton(AdUnit::Banner);
    // Carries the same label as the button made by showButton(AdUnit::Banner), but it asks for an
    // ad without the chosen placement and keeps the banner, which HideBanner needs.
    factory.AddButton("Show Banner", [this, message] {
        CrossPromoService* current = Service();
        const std::shared_ptr<IAd> ad = current ? current->GetAd(AdUnit::Banner) : nullptr;
        // Gives null both for no ad and for an ad of another type. Either way the banner kept from
        // an earlier press is forgotten.
        banner = std::dynamic_pointer_cast<Banner>(ad);
        if (!banner) {
            message("No banner");
            return;
        }
        banner->Shown.Add(listener.get(), [message] { message(fmt::format("{0} Banner Shown", Tag)); });
        banner->ShowFailed.Add(listener.get(), [message] { message(fmt::format("{0} Banner ShowFailed", Tag)); });
        banner->Hidden.Add(listener.get(), [message] { message(fmt::format("{0} Banner Hidden", Tag)); });
        banner->Clicked.Add(listener.get(), [message] { message(fmt::format("{0} Banner Clicked", Tag)); });
        banner->Show();
    });
    factory.AddButton("HideBanner", [this] {
        if (!banner) {
            Log::Info("No Banner");
            return;
        }
        // Reaches only the banner kept by the button above; one shown through showButton is not
        // stored.
        banner->Hide();
    });
    showButton(AdUnit::MoreGames);

    factory.AddLabel("Showcase");
    factory.AddButton("Open Showcase", [message] {
        message(OpenShowcase() ? fmt::format("{0} Showcase opened", Tag)
                               : fmt::format("{0} Showcase could not be opened", Tag));
    });
    factory.AddButton("Close Showcase", [] { CloseShowcase(); });

    factory.AddLabel("Check availability");
    for (const AdUnit unit : {AdUnit::Rewarded, AdUnit::Interstitial, AdUnit::Banner, AdUnit::MoreGames})
        factory.AddButton(fmt::format("Is Available {0}", UnitName(unit)), [this, unit] {
            CrossPromoService* current = Service();
            // A missing service counts as not available. The placement is read at the press, so
            // the latest dropdown choice applies.
            const bool available = current && current->IsAdAvailable(unit, placement);
            Log::Info(fmt::format("[CrossPromo] {0} available? {1}", UnitName(unit), available ? "True" : "False"));
        });
}

namespace {

/// Owns the watch of the back key while the showcase is up.
std::unique_ptr<engine::Tracked> showcaseWatch;

void StopWatchingShowcase() {
    // Closing can get here twice, once from the unload event and once from CloseShowcase; the
    // second call finds no watch and does nothing.
    if (!showcaseWatch)
        return;
    if (Core::EngineHost)
        Core::EngineHost->Update.RemoveAll(showcaseWatch.get());
    // Handlers are removed by the owner's address, so this has to happen before the reset below.
    engine::Scenes::Unloaded.RemoveAll(showcaseWatch.get());
    showcaseWatch.reset();
    engine::Input::BlockActions(false);
}

/// The game's screens lie under the showcase: its back key would work on windows that nobody sees. While the
/// showcase is up the game's actions rest, and the back key closes the showcase instead.
void WatchShowcase() {
    // A second watch would replace the owner under which the first handlers were added.
    if (showcaseWatch)
        return;
    showcaseWatch = std::make_unique<engine::Tracked>();
    engine::Input::BlockActions(true);
    if (Core::EngineHost)
        Core::EngineHost->Update.Add(showcaseWatch.get(), [] {
            if (engine::Input::GetKeyDown(engine::Key::Escape))
                CrossPromoTesterGUIFoldout::CloseShowcase();
        });
    // Covers an unload that did not go through CloseShowcase, which would otherwise leave the
    // game's actions blocked. The name is compared because other scenes raise this event too.
    engine::Scenes::Unloaded.Add(showcaseWatch.get(), [](engine::Scene& scene) {
        if (scene.Name() == CrossPromoTesterGUIFoldout::ShowcaseScene)
            StopWatchingShowcase();
    });
}

} // namespace

bool CrossPromoTesterGUIFoldout::OpenShowcase() {
    if (ShowcaseOpen())
        return true;
    // Loaded beside the game's own scenes, so that closing it gives back the screen that was there.
    if (!engine::Scenes::Load(ShowcaseScene, engine::LoadMode::Additive))
        return false;
    // Starts only after a successful load, so a failed one does not block the game's input.
    WatchShowcase();
    return true;
}

void CrossPromoTesterGUIFoldout::CloseShowcase() {
    // With no showcase loaded the search gives an empty reference, and the call then only ends a
    // watch that may be left.
    if (const engine::Ref<engine::Scene> scene = engine::Scenes::Find(ShowcaseScene))
        engine::Scenes::Unload(scene);
    StopWatchingShowcase();
}

bool CrossPromoTesterGUIFoldout::ShowcaseOpen() {
    // Asks the scene list instead of keeping a flag, so the answer holds however the scene was
    // loaded or unloaded.
    return static_cast<bool>(engine::Scenes::Find(ShowcaseScene));
}

void CrossPromoTesterGUIFoldout::Describe(engine::TypeBuilder<CrossPromoTesterGUIFoldout>& type) {
    type.Base<TesterGUI::ITesterGUIFoldout>();
    // The command functions are static, so they need no panel instance and work without the panel
    // being filled.
    type.Command("OpenShowcase", &CrossPromoTesterGUIFoldout::OpenShowcase);
    type.Command("CloseShowcase", &CrossPromoTesterGUIFoldout::CloseShowcase);
    type.Command("ShowcaseOpen", &CrossPromoTesterGUIFoldout::ShowcaseOpen);
}

} // namespace Velmoran::CrossPromo
