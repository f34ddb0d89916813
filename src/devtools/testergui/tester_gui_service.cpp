/*
 * Runs the testers' overlay: a service decides when it opens and makes its tool panels, a scene
 * component hosts and draws the document, and a binding fills that document from the service.
 * Opening goes from the service's Show to the handler's ShowDocument and BuildUI, which calls back
 * into AttachToDocument, where the service becomes visible. Closing goes from Hide to
 * HideDocument. The handler outlives the services together with its document and layout, so
 * callbacks left on layout elements have to be cleared at each binding. Visibility is kept in the
 * preferences, beside a mark for a run that ends with the overlay open.
 */
#include "devtools/testergui/tester_gui_service.h"

#include "devtools/testergui/console_foldouts.h"
#include "devtools/testergui/dev_gui_tools.h"
#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/fps_counter.h"
#include "devtools/testergui/output_panel.h"
#include "devtools/testergui/prefs_param.h"
#include "devtools/testergui/tester_gui_config_node.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/tool_overlay.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/services/application_metadata_service.h"
#include "framework/util/reflection_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace Velmoran::TesterGUI {

namespace {

/// Where the overlay's layout and panel settings lie among the resources.
constexpr std::string_view ResourceFolder = "TesterGUI/";
/// The tester setting that names the section opened last, which opens again with the overlay.
constexpr std::string_view LastOpenedSectionKey = "FoldoutPref";

// Writes both keys together and flushes at once, so that they are stored even when the run ends
// without a stop or a quit. An orderly end deletes the open-in-run mark again but leaves the
// visibility as it is.
void StoreVisibility(int visible) {
    engine::Preferences::Shared().SetInt(TesterGUIConfigNode::VisibilityPrefsKey, visible);
    engine::Preferences::Shared().SetInt(TesterGUIConfigNode::OpenInRunPrefsKey, visible);
    engine::Preferences::Shared().Flush();
}

/// A run that ends as it should is no run that came down with the overlay open; the stop or the quit writes it.
void ForgetOpenInRun() {
    engine::Preferences::Shared().Delete(TesterGUIConfigNode::OpenInRunPrefsKey);
}

} // namespace

std::string ApplicationInfo::ProductName() {
    // Without an engine a fixed title is used, and Version gives an empty string, so neither call
    // needs a running engine.
    return engine::Engine::Exists() ? engine::Engine::Options().title : std::string("Holdvane");
}

std::string ApplicationInfo::Version() {
    return engine::Engine::Exists() ? engine::Engine::Options().version : std::string();
}

std::string ApplicationInfo::Identifier() {
    return std::string(ApplicationMetadata::ApplicationIdentifier);
}

// The service

TesterGUIService::TesterGUIService() = default;
// Defined here because the header only forward-declares OutputPanel, StatusDisplayer and
// DocumentBinding, and a unique_ptr needs the complete type to delete what it holds.
TesterGUIService::~TesterGUIService() = default;

// Splits the start in two: the output panel belongs to the service alone, while everything that
// touches the scene or opens the overlay waits in OnCoreInitialized until the core is up.
void TesterGUIService::OnInitialize() {
    if (Core::IsInitialized())
        OnCoreInitialized();
    else
        Core::InitializationSucceeded.Add(this, &TesterGUIService::OnCoreInitialized);
    factory = std::make_shared<ElementFactory>();
    outputPanel = std::make_unique<OutputPanel>(*factory);
    outputPanel->Setup();
    // The core going down closes the overlay without storing 0, so a shutdown is not taken for a
    // tester closing it.
    Core::Deinitialized.Add(this, [this] { Hide(false); });
}

void TesterGUIService::OnCoreInitialized() {
    // The handler takes itself off the event, so one service start leads to one run of this method
    // through it.
    Core::InitializationSucceeded.Remove(this, &TesterGUIService::OnCoreInitialized);
    coreReady = true;
    // The host exists from the start, so that drawings over the game such as the frame-rate graph have it.
    TesterGUIDocumentHandler::Instance();
    DevGUITools::Instance();
    if (TesterGUIConfigNode::LastRunCameDownOpen()) {
        // Neither the overlay nor its last section opens by itself again, and the tester opens them knowingly.
        engine::LogWarning("[TesterGUI] The last run came down while the overlay was open: it stays closed, with "
                           "every section closed, until it is opened again.");
        // The key has to come from GetKey, since the setting is stored under the key StringParam
        // makes of the name and not under the bare name.
        engine::Preferences::Shared().Delete(StringParam::GetKey(LastOpenedSectionKey));
        // Storing 0 also resets the open-in-run mark, so this one failed run is not counted again
        // at the next start.
        StoreVisibility(0);
        return;
    }
    if (ConfigNode()->ShouldShowOnStart())
        Show();
}

void TesterGUIService::OnDeinitialize() {
    // The panels are made at the first show, so a service that was never opened has none to stop.
    // Panels whose OnInitialize threw are not in the list and get no OnDeinitialize.
    if (toolFoldouts)
        for (const auto& panel : *toolFoldouts)
            if (auto* starting = dynamic_cast<IStartOnTesterGUIServiceInitialize*>(panel.get()))
                starting->OnDeinitialize();
    if (outputPanel)
        outputPanel->Teardown();
    // Needed when the service stops before the core ever came up, as the handler would otherwise
    // stay on the event.
    Core::InitializationSucceeded.RemoveAll(this);
    coreReady = false;
    ForgetOpenInRun();
}

// Fetched on first use and kept, so callers share one node for the life of the service.
const std::shared_ptr<TesterGUIConfigNode>& TesterGUIService::ConfigNode() {
    if (!configNode)
        configNode = TesterGUIConfigNode::Get();
    return configNode;
}

// Leaves isVisible alone: the flag goes up in AttachToDocument, once the document has been bound
// to this service.
void TesterGUIService::Show() {
    if (isVisible)
        return;
    TesterGUIDocumentHandler::ShowStatic();
}

void TesterGUIService::Hide(bool savePreference) {
    if (!isVisible)
        return;
    if (savePreference)
        StoreVisibility(0);
    // The flag drops before the document is hidden and the events are raised, so a listener that
    // calls Hide again returns at once and one that asks IsVisible gets false.
    isVisible = false;
    TesterGUIDocumentHandler::HideStatic();
    OnVisibilityChanged.Raise(false);
    Hidden.Raise();
}

// Makes one panel for each type that can be created and that the configuration shows, starting
// those that ask for it. AttachToDocument calls this once per service; later shows reuse the same
// panels and only fill their sections anew.
const std::vector<std::shared_ptr<ITesterGUIFoldout>>& TesterGUIService::CreateToolInstances() {
    const auto started = std::chrono::steady_clock::now();
    toolFoldouts.emplace();
    std::vector<const engine::TypeInfo*> types =
        ReflectionUtility::GetInheritingTypes(engine::TypeOf<ITesterGUIFoldout>());
    // Types that cannot be created, such as the abstract interface, go first, so they count
    // neither as hidden nor as generated.
    std::erase_if(types, [](const engine::TypeInfo* type) { return !type->CanCreate(); });
    std::stable_sort(types.begin(), types.end(), [](const engine::TypeInfo* a, const engine::TypeInfo* b) {
        return NameOrderLess(ShortTypeName(*a), ShortTypeName(*b));
    });
    std::string hiddenNames;
    int hidden = 0;
    for (const engine::TypeInfo* type : types) {
        if (!ConfigNode()->enabledStatusConfiguration.ShouldDisplayFoldout(*type)) {
            hiddenNames += ShortTypeName(*type) + ",  ";
            ++hidden;
            continue;
        }
        // Each panel has its own try, so one that fails to construct or start is logged and left
        // out while the rest are still made.
        try {
            auto made = ReflectionUtility::CreateInstance(*type, engine::TypeOf<ITesterGUIFoldout>());
            auto panel = std::static_pointer_cast<ITesterGUIFoldout>(made);
            if (!panel)
                continue;
            // Started before it joins the list, so the list holds only panels whose start went
            // through, and OnDeinitialize is called on just those.
            if (auto* starting = dynamic_cast<IStartOnTesterGUIServiceInitialize*>(panel.get()))
                starting->OnInitialize();
            toolFoldouts->push_back(panel);
        } catch (const std::exception& error) {
            engine::LogError("[{0}] Error while  creating foldout of type {1}: {2}.", "TesterGUIService", type->name,
                             error.what());
        }
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (hidden == 0) {
        engine::LogInfo("[TesterGUI] Generation for {0} foldouts took {1} ms.", types.size(), elapsed);
    } else {
        // Cuts the last separator, a comma and two spaces: "A,  B,  " becomes "A,  B". At least
        // one name was added here, so the length is 3 or more and the subtraction cannot wrap.
        hiddenNames.resize(hiddenNames.size() - 3);
        engine::LogInfo("[TesterGUI] not displaying {0} foldouts ({1}) as they were disabled in ConfigNode. Generation "
                        "took {2} ms.",
                        hidden, hiddenNames, elapsed);
    }
    return *toolFoldouts;
}

// Called by the handler for each show, and again for a document that is still showing when a new
// service starts. Exceptions end here: a layout that lacks a required element is logged and not
// passed on to the handler.
void TesterGUIService::AttachToDocument(Document& document) {
    try {
        statusDisplayer = std::make_unique<StatusDisplayer>(document);
        if (!toolFoldouts)
            CreateToolInstances();
        // The old binding goes before the new one is built. If the constructor then throws,
        // binding stays null and OpenPanel, OpenSubsection and ClickButton return false instead of
        // reaching old sections.
        binding.reset();
        binding = std::make_unique<DocumentBinding>(document, *this);
        // Set only after the binding is complete, and before the event and the status message,
        // since DisplayStatus drops text while the flag is down.
        isVisible = true;
        StoreVisibility(1);
        OnVisibilityChanged.Raise(true);
        DisplayStatus(fmt::format("TesterGUI started with {0} foldouts.", toolFoldouts->size()));
    } catch (const std::exception& error) {
        engine::LogError("[TesterGUI] Exception {0}", error.what());
    }
}

void TesterGUIService::DisplayStatus(std::string message) {
    if (isVisible && statusDisplayer)
        statusDisplayer->DisplayStatus(std::move(message));
}

// The frame-rate calls look up FpsCounterService each time and do nothing while it is not
// available.
void TesterGUIService::ShowFPSCounter() {
    if (auto counter = Core::GetService<FpsCounterService>())
        counter->Show();
}

void TesterGUIService::HideFPSCounter() {
    if (auto counter = Core::GetService<FpsCounterService>())
        counter->Hide();
}

void TesterGUIService::PlaceFPSMarker(std::string description) {
    if (auto counter = Core::GetService<FpsCounterService>())
        counter->PlaceFPSMarker(std::move(description));
}

void TesterGUIService::SetFPSPosition(float x, float y, float width, float height) {
    if (auto counter = Core::GetService<FpsCounterService>())
        counter->Displayer().SetRect({x, y, width, height}, true);
}

// Sets each section to match or not match the name, so a name that fits none closes them all and
// returns false. Being static, it finds the service through Core, and it needs a document bound at
// least once.
bool TesterGUIService::OpenPanel(std::string name) {
    auto service = Core::GetService<TesterGUIService>();
    if (!service || !service->binding)
        return false;
    bool found = false;
    for (const auto& factory : service->binding->factories) {
        const bool wanted = factory->Text() == name;
        factory->SetIsExpanded(wanted);
        found = found || wanted;
    }
    return found;
}

bool TesterGUIService::OpenSubsection(std::string name) {
    auto service = Core::GetService<TesterGUIService>();
    if (!service || !service->binding)
        return false;
    // Sections are found by their titles, which are what a tester reads; an object's title ends in its count of
    // children, so a title that begins with the name will do.
    std::function<Foldout*(Element&)> find = [&](Element& at) -> Foldout* {
        for (const auto& child : at.Children()) {
            // rfind with position 0 tests only the start of the title. "Player" finds "Player
            // (3)", but also "PlayerTools" if that stands earlier, because the first match in
            // depth-first order wins.
            if (auto* section = dynamic_cast<Foldout*>(child.get()); section && section->text.rfind(name, 0) == 0)
                return section;
            if (Foldout* found = find(*child))
                return found;
        }
        return nullptr;
    };
    // Panels that are closed are skipped, so OpenPanel has to come first. The sections that
    // enclose the match are not opened along with it.
    for (const auto& factory : service->binding->factories)
        if (factory->IsExpanded())
            if (Foldout* section = find(*factory->Content())) {
                section->SetValue(true);
                return true;
            }
    return false;
}

bool TesterGUIService::ClickButton(std::string text) {
    auto service = Core::GetService<TesterGUIService>();
    if (!service || !service->binding)
        return false;
    std::function<Button*(Element&)> find = [&](Element& at) -> Button* {
        // The text must match exactly. A disabled button does not end the search, so a later
        // enabled one with the same text is still found.
        if (auto* button = dynamic_cast<Button*>(&at); button && button->text == text && button->enabled)
            return button;
        for (const auto& child : at.Children())
            if (Button* found = find(*child))
                return found;
        return nullptr;
    };
    for (const auto& factory : service->binding->factories)
        if (factory->IsExpanded())
            if (Button* button = find(*factory->Content())) {
                // Returns right after the click without touching the loop again, since a click may
                // rebuild the sections it walks over.
                button->Click();
                return true;
            }
    return false;
}

void TesterGUIService::Describe(engine::TypeBuilder<TesterGUIService>& type) {
    type.Base<CoreService, ITesterGUIService>();
    type.Command("OpenPanel", &TesterGUIService::OpenPanel);
    type.Command("OpenSubsection", &TesterGUIService::OpenSubsection);
    type.Command("ClickButton", &TesterGUIService::ClickButton);
    type.Attribute(RequiredServices{{"Velmoran.IEngineHostService"}});
}

// The document's host

TesterGUIDocumentHandler& TesterGUIDocumentHandler::Instance() {
    // A handler that a scene brings along and that has not started yet is the one.
    if (!instance)
        instance = engine::Scenes::FindComponent<TesterGUIDocumentHandler>(engine::Inactive::Include).Get();
    // A host made here is kept across scene loads, so the document and its layout survive a change
    // of scene.
    if (!instance) {
        engine::SceneObject& object = engine::SceneObject::Create(std::string(ObjectName));
        engine::Scenes::KeepAcrossLoads(object);
        instance = &object.AddComponent<TesterGUIDocumentHandler>();
    }
    return *instance;
}

bool TesterGUIDocumentHandler::HasInstance() {
    return instance != nullptr;
}

void TesterGUIDocumentHandler::ShowStatic() {
    if (!Instance().ShowDocument())
        engine::LogError("[TesterGUI] Could not show UI Document.");
}

void TesterGUIDocumentHandler::HideStatic() {
    // Uses the pointer and not Instance(), so that hiding does not create a host just to close it.
    if (instance)
        instance->HideDocument();
}

void TesterGUIDocumentHandler::OnStart() {
    // Instance() may have recorded this component before its start, which is why being the
    // instance already is fine. A second handler removes its whole scene object, not just itself.
    if (instance && instance != this) {
        engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
        return;
    }
    instance = this;
    if (showOnStart)
        ShowDocument();
}

void TesterGUIDocumentHandler::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the real handler, hence the
    // comparison.
    if (instance == this) {
        instance = nullptr;
        documentShown = false;
    }
    // Input blocking is global, so it is lifted here; otherwise the game would stay deaf after its
    // host is gone.
    if (blockingActions)
        engine::Input::BlockActions(false);
    blockingActions = false;
    if (drawing)
        engine::ToolOverlay::Get().Drawing.RemoveAll(this);
}

// Loads the layout if there is none yet, switches the document on, takes input away from the game
// and binds the document to the current service.
bool TesterGUIDocumentHandler::ShowDocument() {
    // The document outlives the services: one still shown when they start again is bound to the new ones.
    if (isShowing)
        return BuildUI();
    if (!layout)
        isDocumentValid = CheckDocument();
    if (!isDocumentValid)
        return false;
    document.SetEnabled(true);
    isShowing = true;
    documentShown = true;
    // Must run once per show, which the early return above ensures: a second call would record the
    // event system as already disabled, and HideDocument would then restore it to disabled.
    SetEventActive(false);
    // Reopening before the block was released cancels that release. The block is then still on, so
    // the check below does not set it twice.
    releasePending = false;
    if (!blockingActions) {
        engine::Input::BlockActions(true);
        blockingActions = true;
    }
    // Run by hand so that the drawing is subscribed at once instead of at the next frame.
    OnFrame();
    return BuildUI();
}

bool TesterGUIDocumentHandler::BuildUI() {
    if (!document.Root()) {
        engine::LogError("[TesterGUI] Could not find root visual element, loading document failed?");
        return false;
    }
    // Without a service the document is still shown, but as the bare layout, and this still counts
    // as success.
    if (auto service = Core::GetService<ITesterGUIService>())
        service->AttachToDocument(document);
    return true;
}

bool TesterGUIDocumentHandler::CheckDocument() {
    // The mark is set on the last step, so this shortcut returns true only after layout, panel
    // settings and root are all in place.
    if (wasChecked)
        return isDocumentValid;
    const auto node = TesterGUIConfigNode::Get();
    const auto& display = node->displayConfiguration;
    if (!layout) {
        const auto asset =
            engine::Resources::Load<engine::TextAsset>(std::string(ResourceFolder) + display.uxmlFileName);
        if (!asset) {
            engine::LogError("[{0}:{1}] Failed to load UXML Layout.", "TesterGUIDocumentHandler", "CheckDocument");
            return false;
        }
        try {
            layout = ReadLayout(asset->contents);
        } catch (const std::exception& error) {
            engine::LogError("[{0}:{1}] Failed to load UXML Layout: {2}", "TesterGUIDocumentHandler", "CheckDocument",
                             error.what());
            return false;
        }
    }
    if (!document.panelSettings) {
        const auto asset =
            engine::Resources::Load<engine::TextAsset>(std::string(ResourceFolder) + display.panelSettingsFileName);
        std::shared_ptr<PanelSettings> settings;
        try {
            // A missing asset gives null just as a failed read does, so both end in the branch
            // below.
            settings = asset ? ReadPanelSettings(asset->contents) : nullptr;
        } catch (const std::exception& error) {
            engine::LogError("[TesterGUI] The panel settings cannot be read: {}", error.what());
        }
        if (!settings) {
            engine::LogInfo("[{0}:{1}] Failed to load panel settings.", "TesterGUIDocumentHandler", "CheckDocument");
            return false;
        }
        settings->name = "TesterGUI";
        settings->sortingOrder = display.sortingOrder;
        document.panelSettings = settings;
    }
    document.SetRoot(layout);
    wasChecked = true;
    return true;
}

void TesterGUIDocumentHandler::HideDocument() {
    document.SetEnabled(false);
    isShowing = false;
    documentShown = false;
    SetEventActive(true);
    // The key that closed the overlay is still down in this frame: the game hears keys again from the next one.
    releasePending = blockingActions;
}

// Switching off remembers the state found, and switching on restores that state, so an event
// system the game had disabled itself stays disabled after the overlay closes.
void TesterGUIDocumentHandler::SetEventActive(bool active) {
    if (!Core::Input)
        return;
    const engine::Ref<engine::EventSystem> events = Core::Input->EventSystem();
    if (!events)
        return;
    if (!active) {
        eventSystemWasEnabled = events->Enabled();
        events->SetEnabled(false);
    } else {
        events->SetEnabled(eventSystemWasEnabled);
    }
}

void TesterGUIDocumentHandler::OnFrame() {
    // This stands before the Escape check below, so a close by Escape in this call is released at
    // the next frame at the earliest, and not while the press is still reported.
    if (releasePending && !engine::Input::GetKeyDown(engine::Key::Escape)) {
        releasePending = false;
        if (blockingActions)
            engine::Input::BlockActions(false);
        blockingActions = false;
    }
    // The drawing stays subscribed with the overlay closed as long as something listens to
    // onGUIEvent. Comparing with the last state adds or removes the handler only on a change,
    // never once per frame.
    const bool needed = isShowing || onGUIEvent.HasHandlers();
    if (needed != drawing) {
        drawing = needed;
        if (needed)
            engine::ToolOverlay::Get().Drawing.Add(this, [this] { DrawOverlay(); });
        else
            engine::ToolOverlay::Get().Drawing.RemoveAll(this);
    }
    if (isShowing && engine::Input::GetKeyDown(engine::Key::Escape)) {
        // Closing goes through the service when there is one, so that its flag, the preferences
        // and its events follow.
        if (auto service = Core::GetService<ITesterGUIService>())
            service->Hide();
        else
            HideDocument();
    }
}

void TesterGUIDocumentHandler::DrawOverlay() {
    // Raised before the document is drawn, so the overlay lies on top of these drawings.
    onGUIEvent.Raise();
    document.Draw();
}

void TesterGUIDocumentHandler::OnQuit() {
    onApplicationQuitEvent.Raise();
    ForgetOpenInRun();
}

std::string TesterGUIDocumentHandler::OpenSections() const {
    std::string titles;
    const std::function<void(const Element&)> walk = [&](const Element& at) {
        if (const auto* section = dynamic_cast<const Foldout*>(&at)) {
            // A closed section ends the walk there, so an open section inside a closed one is not
            // listed.
            if (!section->IsOpen())
                return;
            // Cuts at the first " (", and without one find gives npos and the title stays whole.
            // An open "Tools" holding an open "Player (3)" gives "Tools, Player".
            titles += (titles.empty() ? "" : ", ") + section->text.substr(0, section->text.find(" ("));
        }
        for (const auto& child : at.Children())
            walk(*child);
    };
    if (isShowing && document.Root())
        walk(*document.Root());
    return titles;
}

void TesterGUIDocumentHandler::Describe(engine::TypeBuilder<TesterGUIDocumentHandler>& type) {
    type.Base<engine::Component>();
    type.Field("showOnStart", &TesterGUIDocumentHandler::showOnStart);
    type.Command("IsShowing", &TesterGUIDocumentHandler::IsShowing);
    type.Command("OpenSections", &TesterGUIDocumentHandler::OpenSections);
    type.Command("Hide", &TesterGUIDocumentHandler::HideDocument);
}

// Binding a shown document

DocumentBinding::DocumentBinding(Document& document, TesterGUIService& service) {
    const auto root = document.Root();
    const auto view = root->Q<Element>(UIObjectNames::OutputPanelName);
    const auto node = service.ConfigNode();

    if (auto header = root->Q<Label>(UIObjectNames::AppHeaderLabel))
        header->text = ApplicationInfo::ProductName() + " " + ApplicationInfo::Version() + " \n" +
                       ApplicationInfo::Identifier() + "  ";
    const auto tools = root->Q<Element>(UIObjectNames::ToolbarPanelName);

    const auto background = root->Q<Element>(UIObjectNames::Background);
    if (!background)
        throw std::runtime_error("the layout has no element \"background\"");
    background->background = engine::Color(UIStyles::baseBgLuma, UIStyles::baseBgLuma, UIStyles::baseBgLuma,
                                           node->displayConfiguration.backgroundOpacity);

    closeButton = root->Q<Button>(UIObjectNames::CloseButtonName);
    if (!closeButton)
        throw std::runtime_error("the layout has no button \"CloseButton\"");
    // The button belongs to the layout and is met again at each show. Without the clearing,
    // handlers would pile up, and those of an earlier service would refer to an object that is
    // gone.
    closeButton->onClicked.clear();
    closeButton->onClicked.push_back([&service] { service.Hide(); });

    if (auto split = root->Q<Slider>(UIObjectNames::ConsolePosSliderName)) {
        auto stored = std::make_shared<FloatParam>(LayoutScaleKey, DefaultLayout);
        split->low = static_cast<float>(LayoutScaleRange.first);
        split->high = static_cast<float>(LayoutScaleRange.second);
        // The layout outlives the services, and with them the handlers of an earlier start.
        split->ClearValueChanged();
        // The slider value is the tools' share of the width in percent and the output gets the
        // rest: the default 34 leaves 66 for the output.
        const auto apply = [view, tools](float x) {
            if (view)
                view->widthPercent = 100 - x;
            if (tools)
                tools->widthPercent = x;
        };
        split->RegisterValueChanged([stored, apply, &service](float, float now) {
            stored->SetValue(now);
            apply(now);
            service.DisplayStatus(fmt::format("Layout split {0}", now));
        });
        // Set without notifying and then applied by hand, so restoring the split neither stores it
        // again nor posts a status message.
        split->SetValueWithoutNotify(stored->Value());
        apply(stored->Value());
    }

    if (auto dpi = root->Q<Slider>(UIObjectNames::ScreenScaleSliderName)) {
        dpi->low = static_cast<float>(DPIScaleRange.first);
        dpi->high = static_cast<float>(DPIScaleRange.second);
        auto stored = std::make_shared<FloatParam>(DPIKey, DefaultDPI);
        Document* shown = &document;
        dpi->ClearValueChanged();
        dpi->RegisterValueChanged([stored, shown, &service](float, float now) {
            stored->SetValue(now);
            if (shown->panelSettings)
                shown->panelSettings->referenceDpi = now;
            service.DisplayStatus(fmt::format("Setting dpi: {0}", now));
        });
        dpi->SetValue(stored->Value());
        // Written directly as well, so the stored value reaches the panel settings whether or not
        // setting the slider raised its handler.
        if (document.panelSettings)
            document.panelSettings->referenceDpi = stored->Value();
    }

    // Without a toolbar there is nowhere to put sections: the constructor ends normally with
    // factories empty.
    if (!tools)
        return;
    OutputPanel* output = service.GetOutputPanel();
    if (view && output) {
        if (auto placeholder = view->Q<ScrollView>())
            placeholder->RemoveFromHierarchy();
        // The output panel is owned by the service and lives across shows; only its element is
        // placed in the document here.
        view->Add(output->GetElement());
        output->SetConsoleContainer(view);
        output->SetIsVisible(node->console.showConsole);
    } else {
        engine::LogInfo("[{0}] No output element found.", "TesterGUIService");
    }

    // The sections of an earlier show are still in the layout and would otherwise stand beside the
    // new ones.
    tools->Clear();
    auto lastOpened = std::make_shared<StringParam>(std::string(LastOpenedSectionKey));
    for (const auto& panel : *service.ToolFoldouts()) {
        auto factory = std::make_shared<FoldoutFactory>(*panel);
        factories.push_back(factory);
        const auto section = factory->GetFoldout();
        const std::string name = panel->Name();
        section->SetValueWithoutNotify(name == lastOpened->Value());
        section->RegisterValueChanged([lastOpened, name](bool, bool open) {
            // Only opening is stored. Closing a section leaves its name in place, so a section
            // opened last and then closed is open again at the next show.
            if (open)
                lastOpened->SetValue(name);
        });
        if (auto* console = dynamic_cast<ConsoleFoldout*>(panel.get()); console && output)
            output->SetConsoleFoldout(console);
        // A section is added once its content is complete and not empty. A panel that throws is
        // logged and left out, and the ones after it are still filled.
        try {
            panel->FillContent(*factory);
            if (section->ChildCount() > 0)
                tools->Add(section);
        } catch (const std::exception& error) {
            engine::LogError("[TesterGUI] Exception while getting foldout content for {0}: {1}", name, error.what());
        }
    }
    if (auto scroll = tools->Q<ScrollView>())
        scroll->horizontalScroller = false;
}

} // namespace Velmoran::TesterGUI
