/*
 * Fills the sections of the tester overlay: module versions, app details, social log-in, a live
 * scene inspector, clean-up, tuning sliders, garage awards and time control. Each `FillContent`
 * adds labels, buttons and sliders to the factory it is handed, and the work happens later in the
 * handlers it leaves there. Those handlers outlive the fill, so they hold engine references to
 * scene objects and test them before use, and look services up again at the click. The inspector
 * builds an object's section on its first opening, through `AddObject`, `PrepareObject` and
 * `FillComponent`. Wiping saved data goes through `IsDeletableDataFolder` before anything is
 * removed.
 */
#include "devtools/testergui/tool_foldouts.h"

#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/output_panel.h"
#include "devtools/testergui/tester_gui_config_node.h"
#include "devtools/testplugins/social_plugins.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/serialization/json.h"
#include "framework/services/application_metadata_service.h"
#include "framework/util/core_module_info.h"
#include "framework/util/platform.h"
#include "garage/widgets/garage_upgrades_test.h"
#include "platform/messaging_bridges.h"
#include "progression/loot/loot_crate_slots_ui.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

namespace Velmoran::TesterGUI {

namespace {

/// The inspector's labels show at most this much of a value.
constexpr std::size_t MaxShownValue = 200;

/// What a reference field points at: its object's name, or null.
std::string ReferenceName(engine::Tracked* target) {
    // The order of the tests matters: null first, then a component, which is named by the object
    // it sits on, then an object itself. A target that is neither has no name to give and reads
    // "set".
    if (!target)
        return "null";
    if (const auto* component = dynamic_cast<engine::Component*>(target))
        return component->Object().Name();
    if (const auto* object = dynamic_cast<engine::SceneObject*>(target))
        return object->Name();
    return "set";
}

/// "en_US.UTF-8" gives the language "en" and the region "US".
std::pair<std::string, std::string> DeviceLocale() {
    // The first variable that is set and not empty wins, so LC_ALL overrides LC_MESSAGES, which
    // overrides LANG. An empty value counts as unset.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string locale;
    for (const char* name : names)
        if (const char* value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    // "C.UTF-8" and "POSIX" name no language: the game then speaks English.
    const std::string base = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    // The cut falls at the first '.' or '@', whichever comes earlier: "sr_RS@latin" leaves
    // "sr_RS". With neither, both searches give npos and the whole text stays.
    if (base.empty() || base == "C" || base == "POSIX")
        return {"English", "US"};
    // A name without an underscore, such as "de", is all language and leaves the region empty.
    const std::size_t split = base.find('_');
    return {base.substr(0, split), split == std::string::npos ? std::string() : base.substr(split + 1)};
}

// Settled when the program is built, by the compiler's platform macros, not asked of the running
// system.
std::string OperatingSystem() {
#if defined(__linux__)
    return "Linux";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(_WIN32)
    return "Windows";
#else
    return "Unknown";
#endif
}

} // namespace

// Information

void ModuleInfoFoldout::FillContent(IElementFactory& factory) {
    // A new text each build, so that a copy gives the latest build only.
    clipboard = std::make_shared<std::string>("Core Module Versions:\n");
    // The button is made before the loop below has written the versions. That works because the
    // handler shares the string and doesn't copy it, so the loop must append to this same string
    // and not put another in its place.
    factory.AddButton("Copy versions to clipboard", [text = clipboard] {
        engine::Input::SetClipboardText(*text);
        engine::LogInfo("Module versions Copied to clipboard:\n{}", *text);
    });
    for (const ModuleInfo::CoreModuleData& module : ModuleInfo::CoreModuleInfo::ModulesSorted()) {
        const std::string version = module.Version().ToString();
        const std::optional<std::string> stream = module.Stream();
        std::string row = fmt::format("{0} {1}", module.id, version);
        *clipboard += fmt::format("{0} : {1}", module.displayName, version);
        // "beta" is the stream that goes unmentioned: module "ads" at 1.2.0 shows "ads 1.2.0" on
        // beta and "ads 1.2.0 / alpha" on alpha. The clipboard text follows the same rule and ends
        // each module with a line break.
        if (stream.value_or("") != "beta") {
            row += " / " + stream.value_or("");
            *clipboard += " / " + stream.value_or("") + "\n";
        } else {
            *clipboard += "\n";
        }
        factory.AddCopiableValue(module.displayName, row);
    }
}

void BasicAppInfoFoldout::FillContent(IElementFactory& factory) {
    // The locale comes from the environment and is read anew at each fill.
    const auto [language, region] = DeviceLocale();
    factory.AddLabel("CurrentRegion :" + region);
    factory.AddLabel("systemLanguage :" + language);
    factory.AddLabel("Platform: " + std::string(Platform::CurrentPlatformName()));
    factory.AddLabel("Company name: Holdvane");
    factory.AddCopiableValue("Product Name", ApplicationInfo::ProductName());
    factory.AddCopiableValue("Ombrel Version", ApplicationInfo::Version());
    factory.AddCopiableValue("operatingSystem", OperatingSystem());
    factory.AddCopiableValue("Version:", ApplicationInfo::Version());
    // The options can be asked for only while an engine exists; without one the path stays empty.
    const std::string data = engine::Engine::Exists() ? engine::Engine::Options().dataFolder.string() : std::string();
    factory.AddCopiableValue("Persistent Data Path", data);
    // An empty path is passed on as no value at all, so the factory can tell "no log path" from a
    // path that is an empty text.
    factory.AddCopiableValue("Console log path", data.empty() ? std::optional<std::string>() : std::optional(data));
}

void ApplicationMetadataFoldout::FillContent(IElementFactory& factory) {
    factory.AddCopiableValue("App identifier", ApplicationInfo::Identifier());
    const auto metadata = Core::GetService<ApplicationMetadata::IApplicationMetadataService>();
    // Two things can be absent here, the service and the identifier it holds, and both end in the
    // same label.
    if (metadata && metadata->StoreApplicationIdentifier())
        factory.AddCopiableValue("StoreApplicationIdentifier", *metadata->StoreApplicationIdentifier());
    else
        factory.AddLabel("StoreApplicationIdentifier: No metadata service or value not set");
    using ApplicationMetadata::ApplicationMetadataConfigNode;
    // The key is looked up before the node is asked for, and the node is still tested for null.
    // Without a configuration, a key or a node the row is left out.
    if (Core::Config && Core::Config->ContainsPropertyTreeKey(ApplicationMetadataConfigNode::ConfigKey))
        if (const auto node =
                Core::Config->GetConfigNode<ApplicationMetadataConfigNode>(ApplicationMetadataConfigNode::ConfigKey))
            factory.AddCopiableValue("AppStore Id (meta)", node->appStoreId);
}

namespace {

// Gives null when the service isn't registered. The plain pointer doesn't keep the service alive,
// so callers use it within one click and never store it.
TestPlugins::TestPluginsService* SocialPlugins() {
    const auto plugins = Core::GetService<TestPlugins::TestPluginsService>();
    return plugins.get();
}

} // namespace

void FacebookSDKFoldout::FillContent(IElementFactory& factory) {
    factory.AddLabel("Hello World!");
    // The service is looked up at the click and not at the fill, so the button also works when the
    // plugins are registered after the panel was built. Without them the click does nothing.
    factory.AddButton("Log in", [this] {
        TestPlugins::TestPluginsService* plugins = SocialPlugins();
        if (!plugins)
            return;
        // Taken by reference: the handlers must land on the service's own events, not on a copy's.
        TestPlugins::Facebook& facebook = plugins->Social().facebook;
        // One answer per attempt: the handlers of an earlier click go first.
        facebook.LoginSuccess.RemoveAll(&owner);
        // Both events are cleared, because an attempt raises only the one that fits its outcome
        // and would leave the other handler behind. Without this a third click could log the same
        // answer three times.
        facebook.LoginFail.RemoveAll(&owner);
        // The answer's token and the player's id are the service's secrets: only the outcome and the rights show.
        facebook.LoginSuccess.Add(&owner, [](const TestPlugins::FacebookLoginResult& result) {
            std::string permissions;
            for (const std::string& permission : result.accessToken.Permissions)
                permissions += (permissions.empty() ? "" : ", ") + permission;
            engine::LogInfo("Result of Facebook Login:\n{0}", "logged in, permissions: " + permissions);
        });
        facebook.LoginFail.Add(&owner, [] { engine::LogInfo("Result of Facebook Login:\n{0}", "failed"); });
        // The log-in starts only after both handlers are in place, so that an answer given during
        // the call itself isn't lost.
        facebook.Login({"gaming_profile", "public_profile"});
    });
    factory.AddButton("Log out", [] {
        if (TestPlugins::TestPluginsService* plugins = SocialPlugins())
            plugins->Social().facebook.Logout();
    });
    // This goes through the framework's tracking and not through the social plugin, so it needs no
    // log-in, only `Core::Plugins`.
    factory.AddButton("Send test event", [] {
        if (Core::Plugins)
            Core::Plugins->Tracking().LogEvent("Test event");
    });
}

void FacebookSDKFoldout::Describe(engine::TypeBuilder<FacebookSDKFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}

// The inspector

namespace {

// Builds the controls for one component in three passes: its fields, its commands, and a notice if
// neither gave anything. Sliders and toggles write straight into the component's memory, so each
// handler holds a reference that it tests first.
void FillComponent(IElementFactory& factory, engine::Component& component) {
    // Kept for the comparison at the end: the section may already have children, so an empty
    // result shows as an unchanged count and not as zero.
    const std::size_t before = factory.Content()->ChildCount();
    // The component arrives as its engine base. Its real type and the address that belongs to that
    // type are needed together, since the fields are found relative to that address.
    const engine::TypedPointer real = engine::TypeOf<engine::Component>().MostDerived(&component);
    const engine::TypeInfo& type = *real.type;
    void* address = real.address;
    // Fields in declaration order, those of the most derived type first.
    type.ForEachField(address, [&](const engine::FieldInfo& field, void* value) {
        const engine::TypeInfo& fieldType = field.type();
        const InspectorRange* range = field.attributes.Find<InspectorRange>();
        // Only floating-point fields and signed four-byte integers get a slider. Other integers,
        // unsigned or of another size, fall through to the read-only text below.
        if (fieldType.kind == engine::TypeKind::Float ||
            (fieldType.kind == engine::TypeKind::Integer && fieldType.size == 4 && fieldType.isSigned)) {
            const bool integer = fieldType.kind == engine::TypeKind::Integer;
            auto slider = factory.AddSlider(field.name);
            // Without the attribute the slider keeps the bounds the factory gave it.
            if (range) {
                slider->low = range->min;
                slider->high = range->max;
            }
            const engine::TypeInfo* typeInfo = &fieldType;
            // Showing the present value is not an edit, so it goes in without notice.
            slider->SetValueWithoutNotify(integer ? static_cast<float>(fieldType.GetInteger(value))
                                                  : static_cast<float>(fieldType.GetFloat(value)));
            if (slider->valueLabel)
                slider->valueLabel->text = fmt::format("{}", slider->Value());
            const engine::Ref<engine::Component> alive(component);
            // `value` points into the component itself, so the handler must not touch it once the
            // component is gone. Integers drop their fraction towards zero: 2.9 is stored as 2,
            // and -2.9 as -2.
            slider->RegisterValueChanged([alive, typeInfo, value, integer](float, float now) {
                if (!alive)
                    return;
                if (integer)
                    typeInfo->SetInteger(value, static_cast<std::int64_t>(std::trunc(now)));
                else
                    typeInfo->SetFloat(value, now);
            });
        } else if (fieldType.kind == engine::TypeKind::Bool) {
            const engine::Ref<engine::Component> alive(component);
            // Points into the component like the slider's address, and is covered by the same test
            // before the write.
            auto* flag = static_cast<bool*>(value);
            factory.AddToggle(
                field.name,
                [alive, flag](bool on) {
                    if (alive)
                        *flag = on;
                },
                *flag);
        } else {
            // The remaining kinds are shown as text and can't be edited. The text is cut before
            // the field's name is put in front: a value of 250 characters becomes its first 200
            // and "...", 203 in all.
            std::string shown;
            switch (fieldType.kind) {
            case engine::TypeKind::Text: shown = *static_cast<const std::string*>(value); break;
            case engine::TypeKind::Integer: shown = std::to_string(fieldType.GetInteger(value)); break;
            case engine::TypeKind::Enum:
                // A number that matches no enumerator leaves the text empty, so the label shows
                // the field's name alone.
                if (const auto* name = fieldType.FindEnumerator(fieldType.GetInteger(value)))
                    shown = name->name;
                break;
            case engine::TypeKind::Reference: shown = ReferenceName(fieldType.reference.get(value)); break;
            // Kinds without a case of their own, such as nested structures, are written out as
            // JSON.
            default: shown = Velmoran::Json::SerializeToString(fieldType, value); break;
            }
            // A long list would push everything else out of the section.
            if (shown.size() > MaxShownValue)
                shown = shown.substr(0, MaxShownValue) + "...";
            // A component that keeps a token or a player's id shows it masked, as the console does.
            factory.AddLabel(OutputPanel::MaskSecrets(fmt::format("{0}: {1}", field.name, shown)));
        }
    });
    // The actions that take nothing and give nothing back, of the component's own type and the game's bases below the
    // engine's.
    for (const engine::TypeInfo* at = &type; at && at != &engine::TypeOf<engine::Component>();) {
        // Only commands that can run from a bare button qualify: on an instance, without
        // parameters and without a result. The walk ends before the engine's component type, so
        // its own commands don't appear on every section.
        for (const engine::CommandInfo& command : at->commands)
            if (!command.isStatic && command.parameters.empty() && !command.returnsValue) {
                const engine::Ref<engine::Component> alive(component);
                const engine::CommandInfo* invoked = &command;
                const engine::TypeInfo* most = &type;
                factory.AddButton(command.name, [alive, most, invoked] {
                    if (!alive)
                        return;
                    // The call needs the address of the most derived object, as the fields did. It
                    // is worked out again at the click from the live reference.
                    const engine::TypedPointer target = engine::TypeOf<engine::Component>().MostDerived(alive.Get());
                    most->Call(*invoked, target.address, {});
                });
            }
        // Only the first base is followed, so commands declared on a second base, an interface for
        // example, get no button.
        at = at->bases.empty() ? nullptr : at->bases.front().type;
    }
    // An open section with nothing in it looks broken: say that there is nothing to change.
    if (factory.Content()->ChildCount() == before)
        factory.AddLabel("No fields or actions to show");
}

} // namespace

namespace {

// Declared ahead because the two functions call each other: a section prepares its object, and
// opening it adds the children as sections in turn.
void PrepareObject(IElementFactory& section, engine::Ref<engine::SceneObject> object);

// `format` gets the object's name as {0} and its number of children as {1}: "{0} ({1})" gives "Car
// (4)". It is checked when it runs, not when it is compiled, so a faulty pattern throws here. The
// section stays empty until it is opened.
void AddObject(IElementFactory& parent, const engine::Ref<engine::SceneObject>& object, std::string_view format) {
    auto section =
        parent.AddSubFactory(fmt::format(fmt::runtime(format), object->Name(), object->GetTransform().ChildCount()));
    PrepareObject(*section, object);
}

void PrepareObject(IElementFactory& section, engine::Ref<engine::SceneObject> object) {
    auto foldout = section.GetFoldout();
    IElementFactory* factory = &section;
    // The handler holds the section and its foldout as plain pointers, so the section must live as
    // long as its foldout can change. A shared pointer to the foldout inside its own handler would
    // keep it alive for good.
    foldout->RegisterValueChanged([factory, object, foldout = foldout.get()](bool, bool open) {
        // Fills once: a foldout that has children was opened before and keeps what it has. Closing
        // and reopening therefore doesn't refresh the names, values or children, and an object
        // destroyed in the meantime leaves the section empty.
        if (!open || foldout->ChildCount() > 0 || !object)
            return;
        factory->AddToggle(
            "Active:",
            [object](bool on) {
                if (object)
                    object->SetActive(on);
            },
            object->ActiveSelf());
        const auto components = object->GetComponents<engine::Component>();
        auto list = factory->AddSubFactory(fmt::format("[Components on {0} ({1})]", object->Name(), components.size()));
        // All components are filled in this one step, while each child object below gets only a
        // closed section. The cost of an opening thus stays with one object and not with the whole
        // tree under it.
        for (const auto& component : components) {
            auto part = list->AddSubFactory("[" + component->GetType().name + "] (Component)");
            FillComponent(*part, *component);
        }
        const auto children = object->GetTransform().Children();
        if (!children.empty()) {
            factory->AddLabel("Children:");
            // The dash marks a child object apart from the toggle and the component list in the
            // same section.
            for (const auto& child : children)
                AddObject(*factory, engine::Ref<engine::SceneObject>(&child->Object()), "- {0} ({1})");
        }
    });
}

} // namespace

void BasicInspectorFoldout::FillContent(IElementFactory& factory) {
    const auto scenes = engine::Scenes::All();
    // A single scene needs no heading, so its objects go straight into the panel. With several,
    // each scene gets a section of its own, filled at once with closed sections for its root
    // objects.
    if (scenes.size() <= 1) {
        for (const auto& object : engine::Scenes::Active().RootObjects())
            AddObject(factory, object, "{0} ({1})");
        return;
    }
    for (const auto& scene : scenes) {
        if (!scene)
            continue;
        auto section = factory.AddSubFactory(scene->Name());
        for (const auto& object : scene->RootObjects())
            AddObject(*section, object, "{0} ({1})");
    }
}

// Clean-up

bool IsDeletableDataFolder(const std::filesystem::path& folder) {
    // Each doubt ends in a refusal: the answer is true only when the last comparison has been
    // reached and holds.
    if (folder.empty())
        return false;
    std::error_code error;
    // Links and ".." are resolved first, so that a path such as "data/../.." is judged by where it
    // leads and not by how it begins. The weak form also accepts a folder that doesn't exist yet.
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
    if (error || wanted.empty() || wanted == wanted.root_path())
        return false;
    // Only the home folder itself is refused here, even if it is set as the data folder. A folder
    // below it goes on to the comparison with the data folder.
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::filesystem::path homeFolder = std::filesystem::weakly_canonical(home, error);
        if (!error && wanted == homeFolder)
            return false;
    }
    // Without an engine there is no data folder to compare with.
    if (!engine::Engine::Exists())
        return false;
    const std::filesystem::path data =
        std::filesystem::weakly_canonical(std::filesystem::absolute(engine::Engine::Options().dataFolder), error);
    // A data folder at the root would make every path count as inside it.
    if (error || data.empty() || data == data.root_path())
        return false;
    // The data folder itself, or one inside it.
    const auto [end, at] = std::mismatch(data.begin(), data.end(), wanted.begin(), wanted.end());
    // The comparison goes by whole path parts, not by characters. With the data folder at /a/game,
    // /a/game/logs uses up all its parts and passes, while /a/gamer differs at the last part and
    // /a ends too early.
    return end == data.end();
}

int ClearDataFolder(const std::filesystem::path& folder) {
    // The test is repeated here so that no caller can skip it. The answer -1 sets a refusal apart
    // from 0, which means that nothing was removed.
    if (!IsDeletableDataFolder(folder)) {
        engine::LogError("[TesterGUI] Refused to delete \"{}\": only the game's own data folder may be cleared",
                         folder.string());
        return -1;
    }
    int removed = 0;
    std::error_code error;
    // A folder that can't be opened gives an empty walk, so the answer is then 0. Matching by the
    // start of the name also spares files the database keeps beside it, such as
    // "preferences.db-wal".
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // The preferences' database stays open: its values go through the store, and the file stays usable.
        if (entry.path().filename().string().starts_with("preferences.db"))
            continue;
        std::error_code failed;
        // Subfolders go with all they hold but count as one entry: a folder of 40 files adds 1. A
        // failure is logged and the walk goes on to the next entry.
        std::filesystem::remove_all(entry.path(), failed);
        if (failed)
            engine::LogError("[TesterGUI] Could not delete {}: {}", entry.path().string(), failed.message());
        else
            ++removed;
    }
    // Also makes the folder if it wasn't there to begin with.
    std::filesystem::create_directories(folder, error);
    return removed;
}

void CleanupFoldout::FillContent(IElementFactory& factory) {
    const std::filesystem::path data = engine::Engine::Options().dataFolder;
    factory.AddLabel(data.string());
    IElementFactory* log = &factory;
    factory.AddConfirmation("Clear Persistent Data Path", [log, data] {
        log->LogResult(fmt::format("Deleting everything in {} recursively", data.string()));
        const int removed = ClearDataFolder(data);
        // A refused folder leaves the preferences alone as well. Otherwise they are emptied
        // through their store, because the walk above skipped their file.
        if (removed >= 0) {
            engine::Preferences::Shared().DeleteAll();
            engine::Preferences::Shared().Flush();
            log->LogResult(fmt::format("Deleted {} entries", removed));
        }
    });
    factory.AddConfirmation("Clear Player Prefs", [log] {
        engine::Preferences::Shared().DeleteAll();
        engine::Preferences::Shared().Flush();
        log->LogResult("Deleted every stored preference");
    });
    factory.AddConfirmation("CrashTest", [log] {
        // Reported first, since nothing after the crash would run.
        log->LogResult("Starting crash test (Android only)");
        holdvane::platform::ICrashReports::Instance().RaiseTestCrash("This is a test crash, ignore.");
    });
    factory.AddConfirmation("Quit", [] { engine::Engine::Quit(); });
    // The start is passed as the callback of the shutdown, so the framework comes up again only
    // once it reports being down. Unlike the entries above, this one runs without a confirmation.
    factory.AddButton("Core Reinit", [] {
        engine::LogInfo("Re-initializing Core");
        Core::Deinitialize([] { Core::Initialize(); });
    });
}

void CustomParameters::FillContent(IElementFactory& factory) {
    // Gathers every component that offers a parameter, in all loaded scenes and on inactive
    // objects too. The interface isn't a component type, so the search goes over all components
    // and picks by cast.
    std::vector<engine::Ref<engine::Component>> offering;
    for (const auto& scene : engine::Scenes::All())
        if (scene)
            for (const auto& root : scene->RootObjects())
                for (const auto& component :
                     root->GetComponentsInChildren<engine::Component>(engine::Inactive::Include))
                    if (dynamic_cast<ICustomParameter*>(component.Get()))
                        offering.push_back(component);
    if (offering.empty()) {
        factory.AddLabel("No custom parameter listeners found \n Add ParameterReceiver to the scene");
        factory.Content()->displayed = false;
        return;
    }
    for (const auto& component : offering) {
        // The cast can't fail here: the list holds only components that passed it above.
        auto* parameter = dynamic_cast<ICustomParameter*>(component.Get());
        factory.AddLabel("[" + component->Object().Name() + "] " + parameter->ParameterName());
        const auto [low, high] = parameter->Range();
        // A value above the range is shown at its upper end: with a range of 0 to 10, a value of
        // 12 starts the slider at 10. The component keeps its 12 until the slider is moved.
        auto slider = factory.GetSlider({}, low, high, std::min(parameter->Value(), high));
        // The component may be destroyed while the panel stays up, so the handler tests the
        // reference and casts afresh at each move.
        slider->RegisterValueChanged([component](float, float now) {
            if (component)
                if (auto* target = dynamic_cast<ICustomParameter*>(component.Get()))
                    target->SetValue(now);
        });
        factory.Add(slider);
    }
}

// Time

void TimeFoldout::FillContent(IElementFactory& factory) {
    auto scaleLabel = factory.AddLabel("Time scale:");
    timeScaleSlider = factory.GetSlider("Time Scale:", 0, 2, engine::Time::Scale());
    // The caption reads the scale back from the engine, so it shows what was taken and not what
    // was asked for.
    timeScaleSlider->RegisterValueChanged([label = scaleLabel.get()](float, float now) {
        engine::Time::SetScale(now);
        label->text = fmt::format("Time scale: {0}", engine::Time::Scale());
    });
    factory.Add(timeScaleSlider);
    auto rateLabel = factory.AddLabel("Target Frame Rate");
    frameRateSlider = factory.GetSlider("Target Frame Rate", 5, 60, 60);
    Slider* rate = frameRateSlider.get();
    // The slider moves in fractions but the engine takes whole frames: 59.7 becomes 59, and the
    // slider is put back on 59 quietly, since a notified change would call this handler again from
    // within itself. The handler holds the slider as a plain pointer because it belongs to that
    // slider.
    frameRateSlider->RegisterValueChanged([rate, label = rateLabel.get()](float, float now) {
        const int target = static_cast<int>(now);
        engine::Time::SetTargetFrameRate(target);
        rate->SetValueWithoutNotify(static_cast<float>(target));
        if (rate->valueLabel)
            rate->valueLabel->text = fmt::format("{}", target);
        label->text = fmt::format("Target Frame Rate ={0}", engine::Time::TargetFrameRate());
        // The status line is a courtesy: without the overlay's service the rate is set all the
        // same.
        if (auto service = ElementFactory::Service())
            service->DisplayStatus(fmt::format("Set target frame rate = {0} ", engine::Time::TargetFrameRate()));
    });
    factory.Add(frameRateSlider);
    const std::pair<const char*, float> presets[]{
        {"Freeze time", 0}, {"Normal time", 1}, {"Time Scale=0.25", 0.25f}, {"Time Scale=2", 2}, {"Time Scale=4", 4}};
    // Each handler takes its own copy of the scale, because the loop's variables are gone by the
    // time a button is clicked.
    for (const auto& [label, scale] : presets)
        factory.AddButton(label, [this, scale = scale] { SetTime(scale); });
}

void TimeFoldout::SetTime(float scale) {
    // The sliders exist only after the first fill; before it, the scale alone is set.
    if (timeScaleSlider) {
        timeScaleSlider->SetValueWithoutNotify(scale);
        if (timeScaleSlider->valueLabel)
            timeScaleSlider->valueLabel->text = fmt::format("{}", scale);
    }
    // Set directly because the quiet move above doesn't run the slider's handler. It also lets a
    // preset pass the slider's upper bound of 2: "Time Scale=4" hands the engine 4.
    engine::Time::SetScale(scale);
}

void ModuleInfoFoldout::Describe(engine::TypeBuilder<ModuleInfoFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}
void BasicAppInfoFoldout::Describe(engine::TypeBuilder<BasicAppInfoFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}
void ApplicationMetadataFoldout::Describe(engine::TypeBuilder<ApplicationMetadataFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}
void BasicInspectorFoldout::Describe(engine::TypeBuilder<BasicInspectorFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
    // The inspector starts out hidden, unlike the sections that carry no such attribute.
    type.Attribute(DefaultVisibility{false});
}
void CleanupFoldout::Describe(engine::TypeBuilder<CleanupFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}
void CustomParameters::Describe(engine::TypeBuilder<CustomParameters>& type) {
    type.Base<ITesterGUIFoldout>();
    type.Attribute(DefaultVisibility{false});
}
void GarageUpgradesFoldout::FillContent(IElementFactory& factory) {
    // What a developer hands himself to try the garage's crates, items and upgrades without playing for them.
    const std::shared_ptr<IElementFactory> awards = factory.AddSubFactory("Developer awards");
    awards->AddButton("Award crate", [] { holdvane::LootCrateSlotsUI::AwardDebugCrate(); });
    awards->AddButton("Award wheels", [] { holdvane::LootCrateSlotsUI::AwardDebugWheels(); });
    awards->AddButton("Award hubs", [] { holdvane::LootCrateSlotsUI::AwardDebugHubs(); });
    awards->AddButton("Award modifiers", [] { holdvane::LootCrateSlotsUI::AwardDebugMods(); });
    awards->AddButton("Award currency", [] { holdvane::LootCrateSlotsUI::AwardDebugCurrency(); });

    // Inactive objects are searched too, because a hidden panel is exactly what the "Show" button
    // is for. The search happens at the fill, so a panel that appears later is found only by a new
    // fill.
    const engine::Ref<holdvane::GarageUpgradesTest> panel =
        engine::Scenes::FindComponent<holdvane::GarageUpgradesTest>(engine::Inactive::Include);
    if (!panel) {
        factory.AddLabel("The upgrade level panel comes with a match.");
        return;
    }
    const engine::Ref<engine::SceneObject> object = &panel->Object();
    // Both buttons are made without a handler first, because each handler has to reach the other
    // button as well.
    auto show = factory.AddButton("Show upgrade level", {});
    auto hide = factory.AddButton("Hide upgrade level", {});
    Button* showButton = show.get();
    Button* hideButton = hide.get();
    // Switches the panel and keeps exactly one of the two buttons usable. The object is tested,
    // since it can go while the buttons stay; the buttons still swap then.
    const auto set = [object, showButton, hideButton](bool on) {
        if (object)
            object->SetActive(on);
        showButton->enabled = !on;
        hideButton->enabled = on;
    };
    show->onClicked.push_back([set] { set(true); });
    hide->onClicked.push_back([set] { set(false); });
    // The starting state comes from the object's own flag, so the buttons fit a panel that was
    // already open.
    show->enabled = !object->ActiveSelf();
    hide->enabled = object->ActiveSelf();
}

void GarageUpgradesFoldout::Describe(engine::TypeBuilder<GarageUpgradesFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}

void TimeFoldout::Describe(engine::TypeBuilder<TimeFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}

} // namespace Velmoran::TesterGUI
