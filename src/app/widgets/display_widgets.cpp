/*
 * Fills profile lines, shows or dims elements by menu and by unlock state, and prepares sprites
 * and fonts for screens. The components follow one pattern: a lifecycle hook subscribes to events
 * where the value can change, then works out the state at once, because an event reports only
 * later changes. The matching disable or destroy hook removes the handlers by `this`, so none
 * outlives its component's use. Services reached through Core may be absent, and each use has a
 * fallback such as zero, the raw key or a hidden element.
 */
#include "app/widgets/display_widgets.h"

#include "app/agents/application_initialization.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/font.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/canvas/text.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/font_utils.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "match/difficulty.h"
#include "presentation/performance/device_performance.h"
#include "progression/records/experience_module.h"
#include "progression/records/level_score_data_manager.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/current_hierarchy.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace holdvane {

using Velmoran::Core;

namespace {

/// A plain popup, not one of its kinds.
bool IsPlainModal(const Velmoran::UI::Window& window) {
    // typeid compares the exact dynamic type, so a window of a class derived from ModalWindow does
    // not match, as it would with a dynamic_cast.
    return typeid(window) == typeid(Velmoran::UI::ModalWindow);
}

} // namespace

std::string ProfileLine(const std::string& label, const std::string& value) {
    return label + " <color=#ff00ffff>" + value + "</color>";
}

namespace {

std::string Localized(std::string_view key) {
    // Without a localization service the key itself becomes the label.
    return Core::Localization ? Core::Localization->GetString(key) : std::string(key);
}

} // namespace

void DisplayQORVXNickname::OnEnable() {
    PlayerNameGeneratorConfigNode::QORVXNameChanged.Add(this, &DisplayQORVXNickname::Refresh);
    // The guest name may arrive while the page is open.
    QORVX::QORVXHandler::Initialized.Add(this, &DisplayQORVXNickname::Refresh);
    // Neither event need fire after this point, so the text on opening comes from this call.
    Refresh();
}

void DisplayQORVXNickname::OnDisable() {
    PlayerNameGeneratorConfigNode::QORVXNameChanged.RemoveAll(this);
    QORVX::QORVXHandler::Initialized.RemoveAll(this);
}

void DisplayQORVXNickname::Refresh() {
    if (!text)
        return;
    // A player whom no game server knows has no server name either: the line stays empty.
    const std::string& name = QORVX::PlayerProfile::myNickname();
    text->SetText(QORVX::PlayerProfile::playerId().empty() || name.empty()
                      ? std::string()
                      : ProfileLine(Localized("settings_userName"), name));
}

void DisplayQORVXNickname::ChangeToRandom() {
    // The label is not touched here; it changes when one of the events subscribed in OnEnable
    // calls Refresh.
    PlayerNameGeneratorConfigNode::SetRandomNameToQORVX();
}

void DisplayQORVXPlayerID::OnEnable() {
    QORVX::QORVXHandler::Initialized.Add(this, &DisplayQORVXPlayerID::Refresh);
    Refresh();
}

void DisplayQORVXPlayerID::OnDisable() {
    QORVX::QORVXHandler::Initialized.RemoveAll(this);
}

// An empty id clears the whole line, label included. The Initialized event runs this again, which
// fills in an id that arrives while the component is enabled.
void DisplayQORVXPlayerID::Refresh() {
    if (!text)
        return;
    const std::string& id = QORVX::PlayerProfile::playerId();
    text->SetText(id.empty() ? std::string() : ProfileLine(Localized("settings_userID"), id));
}

void DisplayGamesPlayed::OnEnable() {
    if (!text)
        return;
    // Stays 0 when there is no data service or no property. The cloud container is preferred; the
    // default container is read only when the cloud key is empty. The count is read anew at each
    // enable and not followed in between.
    std::int32_t played = 0;
    if (Core::Data) {
        const std::string cloud = Core::Data->DefaultCloudContainerKey();
        const Velmoran::Data::ContainerKey container(cloud.empty() ? Core::Data->DefaultContainerKey() : cloud);
        if (const auto property = Core::Data->GetProperty<std::int32_t>("TotalLevelsPlayed", 0, container))
            played = property->Value();
    }
    text->SetText(ProfileLine(Localized("settings_gamesPlayed"), std::to_string(played)));
}

void DisplayCarsOwned::OnEnable() {
    if (!text)
        return;
    const auto* crm = ExponeaImplementation::ExponeaWrapper::Instance();
    // Shows 0 cars while there is no wrapper instance to ask.
    const int owned = crm ? crm->GetCarCount() : 0;
    text->SetText(ProfileLine(Localized("settings_carsOwned"), std::to_string(owned)));
}

// Reached from OnDisable and also registered as a command, so listeners can be told without the
// component being disabled.
void DisableBroadcaster::RaiseDisabled() {
    if (Disabled.HasHandlers())
        Disabled.Raise(*this);
}

void ShowElementOnMenu::OnStart() {
    // An effect assigned by the author wins; otherwise one on the same object is used. If neither
    // exists, SetState switches the whole object on and off instead.
    if (!effectAnimation)
        effectAnimation = GetComponent<Velmoran::Effects::Effect>();
    Velmoran::UI::Hierarchy* hierarchy = Velmoran::UI::CurrentHierarchy();
    if (hierarchy) {
        hierarchy->WindowWillShow.Add(this, &ShowElementOnMenu::OnWindowWillShow);
        hierarchy->WindowWillHide.Add(this, &ShowElementOnMenu::OnWindowWillHide);
    }
    // True as soon as the UI service knows one of the named windows, whether or not that window is
    // open. Without a UI service the element starts hidden.
    bool registered = false;
    if (Core::UI)
        for (const std::string& name : menuNames)
            registered = registered || Core::UI->GetWindow(name);
    // The first state is set whatever the tween holds.
    shown = !registered;
    SetState(registered);
}

void ShowElementOnMenu::OnDestroy() {
    if (Velmoran::UI::Hierarchy* hierarchy = Velmoran::UI::CurrentHierarchy()) {
        hierarchy->WindowWillShow.RemoveAll(this);
        hierarchy->WindowWillHide.RemoveAll(this);
    }
}

// Every change of visibility passes through here, so `shown` stays in step with the tween or with
// the object's active flag.
void ShowElementOnMenu::SetState(bool show) {
    Velmoran::Effects::Effect* effect = effectAnimation.Get();
    if (!effect) {
        shown = show;
        Object().SetActive(show);
        return;
    }
    // Repeated requests must not restart the tween. OnStart sets `shown` to the opposite of what
    // it wants, so that its first call gets past this check.
    if (show == shown)
        return;
    shown = show;
    effect->Stop();
    if (show) {
        effect->Play();
        return;
    }
    // Mirrors the progress before playing backwards: for values from 0 to 1 this is 1 - progress,
    // so 0.25 becomes 0.75.
    effect->SetProgress(std::abs(effect->Progress() - 1));
    effect->PlayReverse();
}

bool ShowElementOnMenu::IsMenu(const Velmoran::UI::Window* window) const {
    // A null window is no menu, which lets OnWindowWillHide pass an empty history straight in.
    // Names are compared exactly with the window's key.
    return window && std::find(menuNames.begin(), menuNames.end(), window->Key()) != menuNames.end();
}

void ShowElementOnMenu::OnWindowWillShow(Velmoran::UI::Window& window) {
    if (ignorePopUpMenus && IsPlainModal(window))
        return;
    // A window that is not in `menuNames` hides the element when it opens, so the last window to
    // open decides.
    SetState(IsMenu(&window));
}

void ShowElementOnMenu::OnWindowWillHide(Velmoran::UI::Window& window) {
    // Any other window that closes hides the element, even one not named in `menuNames`; the next
    // named window to open shows it again.
    if (!IsPlainModal(window)) {
        SetState(false);
        return;
    }
    if (ignorePopUpMenus)
        return;
    // Hidden first, then set from the window on top of the history. If that is a named menu, the
    // element plays its hide and show in succession; if not, the second call leaves it hidden.
    SetState(false);
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    SetState(IsMenu(ui ? ui->GetTopHistoryWindow() : nullptr));
}

bool ShowElementWithCarrerCompleted::IsUnlocked() {
    // Read anew at each call, and kept because CurrentModeScoreData() hands out this same list.
    currentModeScoreData =
        Scoring::LevelScoreDataManager::Instance().LoadModeScores(levelGroup, Difficulties::DefaultID(), vehicle);
    // Only an existing score in the Locked state blocks. Null entries count as open, and all_of is
    // true for an empty list, so a group without scores is unlocked.
    const bool allOpen = std::all_of(currentModeScoreData.begin(), currentModeScoreData.end(), [](const auto& score) {
        return !score || score->LevelState != Scoring::LevelState::Locked;
    });
    // The store is asked only when some level is locked; without a store the levels alone decide.
    return allOpen || (Core::Store && Core::Store->IsItemPurchased(itemID));
}

void ShowElementWithCarrerCompleted::SetState(bool unlocked) {
    const engine::Ref<engine::Renderer> renderer = GetComponent<engine::Renderer>();
    if (!renderer)
        return;
    if (unlocked) {
        // The list has one entry, so the renderer's former set of materials is replaced as a
        // whole.
        renderer->SetSharedMaterials({normalMaterial});
        return;
    }
    // Slow devices keep their material: the dimmed one costs a second shader.
    if (!DevicePerformance::Instance().ClassSlowerEqual(performanceClass))
        renderer->SetSharedMaterials({dissabledMaterial});
}

void ShowElementWithCarrerCompleted::OnCreate() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &ShowElementWithCarrerCompleted::OnItemPurchased);
    DevicePerformance::Instance().PerformanceClassChanged.Add(this, &ShowElementWithCarrerCompleted::Refresh);
    // When the component is created before the application is ready, the state is worked out now
    // and once more when initialization ends. The handler removes itself on that first event.
    if (!ApplicationInitialization::IsInitialized())
        ApplicationInitialization::InitializedEvent.Add(this, [this] {
            ApplicationInitialization::InitializedEvent.RemoveAll(this);
            Refresh();
        });
    Refresh();
}

void ShowElementWithCarrerCompleted::OnEnable() {
    // No event subscribed here reports a change of level scores, so progress made while the object
    // was disabled is picked up at this point.
    Refresh();
}

void ShowElementWithCarrerCompleted::OnDestroy() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    DevicePerformance::Instance().PerformanceClassChanged.RemoveAll(this);
    // Needed when the component is destroyed before initialization ends, since the handler
    // captures `this` and has not yet removed itself.
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
}

void ShowElementWithCarrerCompleted::OnItemPurchased(const std::string& purchased) {
    // Its own item needs no further check: the event already says that it was bought.
    if (purchased == itemID) {
        SetState(true);
        return;
    }
    // A dependence reported by the store is enough to unlock. Only without one does IsUnlocked()
    // run, so the kept scores are not read again in the dependent case.
    const bool dependent = Core::Store && Core::Store->IsItemUnlockDependent(purchased, itemID);
    SetState(dependent || IsUnlocked());
}

void WhiteSpaceRemover::ReplaceAllWhiteSpace() {
    const auto images = engine::Scenes::FindComponents<engine::Image>();
    Velmoran::Log::Info(fmt::format("Found {} Image components.", images.size()));
    int replaced = 0;
    for (const engine::Ref<engine::Image>& image : images) {
        // Images that already have a sprite are left alone. With 10 images found, 7 of them with
        // sprites, the log reports 10 found and 3 replaced.
        if (!image || image->Sprite())
            continue;
        image->SetSprite(whiteSpaceReplaceSprite);
        Velmoran::Log::Info("Replaced sprite on object: " + image->Object().Name());
        ++replaced;
    }
    Velmoran::Log::Info(fmt::format("Replaced {} with white space.", replaced));
}

void PreProcessFont::OnStart() {
    // Empty slots in the authored list are skipped. The caching runs in this one pass, so its cost
    // falls on the start of this component.
    for (const std::shared_ptr<engine::Font>& font : fontsToPreProcess)
        if (font)
            Velmoran::FontUtils::PrecacheFontGlyphs(*font);
}

void DisplayQORVXNickname::Describe(engine::TypeBuilder<DisplayQORVXNickname>& type) {
    type.Base<engine::Component>();
    type.Field("text", &DisplayQORVXNickname::text);
    type.Command("ChangeToRandom", &DisplayQORVXNickname::ChangeToRandom);
}

void DisplayQORVXPlayerID::Describe(engine::TypeBuilder<DisplayQORVXPlayerID>& type) {
    type.Base<engine::Component>();
    type.Field("text", &DisplayQORVXPlayerID::text);
}

void DisplayGamesPlayed::Describe(engine::TypeBuilder<DisplayGamesPlayed>& type) {
    type.Base<engine::Component>();
    type.Field("text", &DisplayGamesPlayed::text);
}

void DisplayCarsOwned::Describe(engine::TypeBuilder<DisplayCarsOwned>& type) {
    type.Base<engine::Component>();
    type.Field("text", &DisplayCarsOwned::text);
}

void DisableBroadcaster::Describe(engine::TypeBuilder<DisableBroadcaster>& type) {
    type.Base<engine::Component>();
    type.Command("RaiseDisabled", &DisableBroadcaster::RaiseDisabled);
}

// `shown` is left out of the description because OnStart works it out afresh.
void ShowElementOnMenu::Describe(engine::TypeBuilder<ShowElementOnMenu>& type) {
    type.Base<engine::Component>();
    type.Field("menuNames", &ShowElementOnMenu::menuNames);
    type.Field("effectAnimation", &ShowElementOnMenu::effectAnimation);
    type.Field("ignorePopUpMenus", &ShowElementOnMenu::ignorePopUpMenus);
}

// The kept scores are not registered; they are a result of IsUnlocked(), not a setting.
void ShowElementWithCarrerCompleted::Describe(engine::TypeBuilder<ShowElementWithCarrerCompleted>& type) {
    type.Base<engine::Component>();
    type.Field("itemID", &ShowElementWithCarrerCompleted::itemID);
    type.Field("levelGroup", &ShowElementWithCarrerCompleted::levelGroup);
    type.Field("vehicle", &ShowElementWithCarrerCompleted::vehicle);
    type.Field("normalMaterial", &ShowElementWithCarrerCompleted::normalMaterial);
    type.Field("dissabledMaterial", &ShowElementWithCarrerCompleted::dissabledMaterial);
    type.Field("performanceClass", &ShowElementWithCarrerCompleted::performanceClass);
}

void WhiteSpaceRemover::Describe(engine::TypeBuilder<WhiteSpaceRemover>& type) {
    type.Base<engine::Component>();
    type.Field("whiteSpaceReplaceSprite", &WhiteSpaceRemover::whiteSpaceReplaceSprite);
    type.Command("ReplaceAllWhiteSpace", &WhiteSpaceRemover::ReplaceAllWhiteSpace);
}

void PreProcessFont::Describe(engine::TypeBuilder<PreProcessFont>& type) {
    type.Base<engine::Component>();
    type.Field("fontsToPreProcess", &PreProcessFont::fontsToPreProcess);
}

} // namespace holdvane
