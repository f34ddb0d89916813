#pragma once

#include "ui/controls/controls.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class GameProgress;

/// Which screen a variant choice belongs to; each has its own remote parameter and its own stored choices.
enum class SceneType : std::int32_t { menu = 0, game = 1, common = 2 };
void Describe(engine::TypeBuilder<SceneType>& type);
std::string_view SceneTypeName(SceneType type);

/// A button that exists in several looks and shows exactly one of them; the choice is kept per button and screen
/// type in the device's preferences.
class Variants : public Velmoran::UI::Button {
public:
    void SetVariantEnable(std::int32_t VariantIndex, SceneType type);
    void SaveVariant(SceneType type);
    void LoadVariant(SceneType type);
    void SendData(std::int32_t variantIndex) { index = variantIndex; }
    void SendVariantDataToServer(SceneType type, const std::string& expName, std::int32_t varInt);
    /// The preferences key of this button's choice on that screen type: its object's name and the type's name.
    std::string PreferencesKey(SceneType type) const;

    std::vector<engine::Ref<engine::SceneObject>> ButtonVariants;
    std::string VariantType;
    SceneType sceneType = SceneType::menu;
    std::string windowName;
    std::int32_t index = 0;

    static void Describe(engine::TypeBuilder<Variants>& type);

protected:
    void OnCreate() override;
    void OnClick() override;
};

/// Chooses the look of each variant button of its table when its screen starts: the first look, or one drawn at
/// random per button while the experiment runs, or the looks listed in the remote parameter of its screen type.
class VariantsManager : public engine::Component {
public:
    void GetVariants(std::int32_t defaultVariant);
    /// The remote-driven choice.
    void GetVariants();
    void HandlePluginManagerIsReady() { GetVariants(); }

    /// The remote parameter that lists the looks for that screen type.
    static std::string_view ParameterName(SceneType type);
    /// The whole numbers of a ";"-separated list; blank or unreadable entries are skipped.
    static std::vector<std::int32_t> ParseVariants(std::string_view text);

    std::vector<engine::Ref<Variants>> ExperimentsTable;
    SceneType type = SceneType::menu;
    std::vector<std::int32_t> variants;
    bool isFirstTime = true;

    static void Describe(engine::TypeBuilder<VariantsManager>& type);

protected:
    void OnStart() override;

private:
    bool LoadedAll();
};

/// A variant button that plays a rewarded video for coins and shows how many it pays.
class VariantsVideoForCoins : public Variants {
public:
    static constexpr std::string_view NUMBERS_FORMAT = "n0";

    virtual void UpdateValue();

    std::string wideoKey;
    engine::Ref<Velmoran::UI::Label> itemValueCountLabel;
    std::string audioKey;
    GameProgress* gameProgress = nullptr;

    static void Describe(engine::TypeBuilder<VariantsVideoForCoins>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnClick() override;

private:
    void OnPurchased(const std::string& itemID);
};

} // namespace holdvane
