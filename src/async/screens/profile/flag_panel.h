#pragma once

#include "engine/core/ref.h"
#include "ui/core/window.h"
#include "ui/lists/scrollable_list.h"

#include <string>

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace QORVX {

/// The country chooser as the framework reaches it.
class IChooseFlagWindow {
public:
    virtual ~IChooseFlagWindow() = default;
};

/// A country code as a row of the country chooser.
struct CountryCodeEntry : Velmoran::UI::ListEntry {
    explicit CountryCodeEntry(std::string code) : code(std::move(code)) {}
    std::string code;
};

/// A row of the country chooser: the flag, the code, and a mark on the player's own country. Tapping it makes that
/// country the player's.
class FlagPanel : public Velmoran::UI::IScrollableElement {
public:
    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    void ChooseFlagButton();

    engine::Ref<engine::Image> flagImage;
    engine::Ref<Velmoran::UI::Label> countryCodeLabel;
    engine::Ref<engine::SceneObject> selectedFlag;
    std::string flagCode;

    static void Describe(engine::TypeBuilder<FlagPanel>& type);
};

/// The country chooser: a list of every country that has a flag, scrolled to the player's own when it shows.
class ChooseFlagWindowControl : public Velmoran::UI::StandardWindow, public IChooseFlagWindow {
public:
    void Show(Velmoran::UI::ShowArgs args) override;
    using StandardWindow::Show;

    engine::Ref<Velmoran::UI::ScrollableList> flagsList;

    static void Describe(engine::TypeBuilder<ChooseFlagWindowControl>& type);
};

} // namespace QORVX
