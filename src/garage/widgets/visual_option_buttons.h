#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <string>

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class DisplayStoreItemCurrencyCost;
enum class MeshTypeOverride : std::int32_t;
enum class ColorTypeOverride : std::int32_t;

/// A button of one look of the matches: the voxel style, a colour filter, an environment or its material. While its
/// option is sold and not yet bought it shows the price and a tap buys it for coins (or opens the coin store when the
/// balance does not pay); once owned a tap chooses it, and the button of the chosen option stands out.
class MeshTypeButton : public engine::Component {
public:
    void OnButtonClick();
    void UpdateLockButtons();
    void GameplayVisualSettings_MeshType_ValueChanged(std::int32_t value);
    void HandleStoreManagerInstanceInAppPurchuaseSuccess(const std::string& iapID);

    /// Sold and not bought yet.
    bool IsLocked() const;
    /// Its option is the chosen one.
    bool IsChosen() const { return chosen; }

    MeshTypeOverride meshType{};
    engine::Ref<engine::SceneObject> lockedObject;
    engine::Ref<engine::SceneObject> unlockedObject;
    engine::Ref<Velmoran::UI::Label> nameLabel;
    engine::Ref<DisplayStoreItemCurrencyCost> displayIAPCurrencyCost;
    engine::Ref<engine::Image> background;
    engine::Color defaultColor{1, 1, 1, 1};
    std::string storeID;
    std::string unlockSound = "mapUnlocked";

    static void Describe(engine::TypeBuilder<MeshTypeButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

    /// The store item of the option, from the visuals configuration; empty when it is free.
    virtual std::string LookUpStoreID() const;
    /// Makes this button's option the chosen one.
    virtual void Select();
    /// Follows the chosen option and reacts once to its current value.
    virtual void Subscribe();
    virtual void Unsubscribe();
    /// Shows whether this button's option is the chosen one.
    void ShowChosen(bool chosen);

private:
    bool chosen = false;
};

/// The colour filter's button.
class ColorTypeButton : public MeshTypeButton {
public:
    void GameplayVisualSettings_ColorType_ValueChanged(std::int32_t value);

    ColorTypeOverride colorType{};

    static void Describe(engine::TypeBuilder<ColorTypeButton>& type);

protected:
    std::string LookUpStoreID() const override;
    void Select() override;
    void Subscribe() override;
    void Unsubscribe() override;
};

/// The environment's button.
class EnvironmentTypeButton : public MeshTypeButton {
public:
    void GameplayVisualSettings_EnvironmentType_ValueChanged(const std::string& value);

    std::string environmentType;

    static void Describe(engine::TypeBuilder<EnvironmentTypeButton>& type);

protected:
    std::string LookUpStoreID() const override;
    void Select() override;
    void Subscribe() override;
    void Unsubscribe() override;
};

/// The environment material's button.
class EnvironmentMaterialTypeButton : public MeshTypeButton {
public:
    void GameplayVisualSettings_EnvironmentMaterialType_ValueChanged(const std::string& value);

    std::string materialID;

    static void Describe(engine::TypeBuilder<EnvironmentMaterialTypeButton>& type);

protected:
    std::string LookUpStoreID() const override;
    void Select() override;
    void Subscribe() override;
    void Unsubscribe() override;
};

} // namespace holdvane
