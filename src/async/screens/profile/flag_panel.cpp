/*
 * Offers the player one row per country code that has a flag and stores the chosen one as the
 * player's country. Showing the window turns the sorted codes of CountryFlagManager into list
 * entries; a row takes an entry through DisplayValue and keeps its code, which ChooseFlagButton
 * later stores. Row and window both pass the profile's country through FlagCode before comparing
 * it with a code.
 */
#include "async/screens/profile/flag_panel.h"

#include "async/client/client.h"
#include "async/client/player_profile.h"
#include "async/screens/common/sound_manager.h"
#include "async/screens/profile/country_flag_manager.h"
#include "engine/canvas/image.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace QORVX {

void FlagPanel::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    const auto* entry = dynamic_cast<const CountryCodeEntry*>(value.get());
    // A null entry or one of another type also fails the cast, so the row is switched off.
    Object().SetActive(entry != nullptr);
    if (!entry)
        return;
    flagCode = entry->code;
    if (flagCode.empty())
        return;
    if (flagImage)
        flagImage->SetSprite(CountryFlag::CountryFlagManager::GetCountryFlag(flagCode));
    if (countryCodeLabel)
        countryCodeLabel->SetTextDirectly(flagCode);
    // The stored country may differ in form from the row's code: a stored "de" marks the row "DE",
    // and "en" marks "GB".
    if (selectedFlag)
        selectedFlag->SetActive(flagCode == CountryFlag::CountryFlagManager::FlagCode(PlayerProfile::country()));
}

void FlagPanel::ChooseFlagButton() {
    // Without a code the button does nothing: the country stays and the window remains open.
    if (flagCode.empty())
        return;
    SoundManager::ButtonSound();
    PlayerProfile::SetCountry(flagCode);
    if (Velmoran::Core::UI)
        Velmoran::Core::UI->HideCurrentFocusedWindow();
    if (Client* client = Client::Instance())
        client->UpdateUserDataRequest();
}

void FlagPanel::Describe(engine::TypeBuilder<FlagPanel>& type) {
    type.Name("QORVX.FlagPanel");
    type.Base<Velmoran::UI::IScrollableElement>();
    type.Field("flagImage", &FlagPanel::flagImage);
    type.Field("countryCodeLabel", &FlagPanel::countryCodeLabel);
    type.Field("selectedFlag", &FlagPanel::selectedFlag);
    type.Field("flagCode", &FlagPanel::flagCode);
    type.Command("ChooseFlagButton", &FlagPanel::ChooseFlagButton);
}

void ChooseFlagWindowControl::Show(Velmoran::UI::ShowArgs args) {
    StandardWindow::Show(std::move(args));
    if (!flagsList)
        return;
    const auto& codes = CountryFlag::CountryFlagManager::CountryCodes();
    std::vector<Velmoran::UI::ListEntryPtr> entries;
    entries.reserve(codes.size());
    for (const std::string& code : codes)
        entries.push_back(std::make_shared<CountryCodeEntry>(code));
    flagsList->SetValue(std::move(entries));
    // The player's own country in view, so that a change of mind is one tap away.
    const std::string own = CountryFlag::CountryFlagManager::FlagCode(PlayerProfile::country());
    // The binary search needs the codes sorted, and the entries keep their order, so the position
    // found is also the row's index. It yields the first code not below the player's: among DE,
    // FR, GB, "GB" gives 2, while "ES" lands on FR and the equality test stops the scroll.
    const auto found = std::lower_bound(codes.begin(), codes.end(), own);
    if (found != codes.end() && *found == own)
        flagsList->ScrollTo(static_cast<int>(found - codes.begin()), true, false);
}

void ChooseFlagWindowControl::Describe(engine::TypeBuilder<ChooseFlagWindowControl>& type) {
    type.Name("QORVX.ChooseFlagWindowControl");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("flagsList", &ChooseFlagWindowControl::flagsList);
}

} // namespace QORVX
