#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "garage/cars/item_usage_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Mesh;
class RectTransform;
class SceneObject;
class Sprite;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class CarSettingsState;
class RandomizedItemData;
class ScrollRectSnap;

/// One modifier slot mark of a carousel cell.
struct GarageItemSlot {
    engine::Ref<engine::Image> icon;    ///< the modifier's colour
    engine::Ref<engine::Image> outline; ///< the slot's frame
    engine::Ref<engine::SceneObject> gameObject;

    static void Describe(engine::TypeBuilder<GarageItemSlot>& type);
};

/// The selection look of a carousel cell.
class GarageItem : public engine::Component {
public:
    engine::Ref<Velmoran::Effects::Effect> effect;
    engine::Ref<engine::Image> selection;
    engine::Color unlockedColor = engine::Color::white;
    engine::Color lockedColor = engine::Color::white;
    std::string storeId;
    std::string ID;

    static void Describe(engine::TypeBuilder<GarageItem>& type);

private:
    void OnCreate() override;
};

/// Says which car or item a cell of a garage carousel stands for, and keeps the cell's marks: the new badge, the
/// tier, the modifier slots, the worn-by frame and the disabled cover.
class GarageItemTypeID : public engine::Component {
public:
    virtual std::string ID() const = 0;
    virtual void SetID(std::string id) = 0;
    virtual void OnClick(engine::Button& button) = 0;
    virtual bool InUse() const { return false; }
    /// Clears the badge and tells the player's item that it has been seen.
    virtual void SetNewToFalseOnItem();
    virtual bool IsObtained() const = 0;

    std::int32_t Tier() const { return tierValue; }
    void SetTier(std::int32_t value) { tierValue = value; }
    bool Disabled() const { return isDisabled; }
    void SetDisabled(bool value);
    bool IsNew() const { return isNew; }
    void SetIsNew(bool value);
    void ShowSelection();
    void HideSelection();
    /// The tier icon, and one mark per entry of the item's modifier list; marks beyond it are hidden.
    void FillSlots(const RandomizedItemData& item);
    void Remove() { SetDisabled(true); }

    /// An item that was new has been looked at.
    static inline engine::Event<std::shared_ptr<RandomizedItemData>> ItemViewed;

    engine::Ref<GarageItem> garageItem;
    std::int32_t index = 0;
    bool selected = false;
    std::vector<GarageItemSlot> slots;
    engine::Ref<engine::Image> tier;
    engine::Ref<engine::Image> newItemIcon;
    engine::Ref<engine::Image> newItemGradient;
    engine::Ref<engine::Image> corners;
    engine::Ref<engine::SceneObject> disabled;

    static void Describe(engine::TypeBuilder<GarageItemTypeID>& type);

private:
    std::int32_t tierValue = 0;
    bool isDisabled = false;
    bool isNew = false;
};

/// The common part of wheel and hub cells: the picture of the car that wears the item.
class GarageWornItemTypeID : public GarageItemTypeID {
public:
    bool IsObtained() const override { return true; }
    void OnClick(engine::Button& button) override;
    /// Empty hides the worn-by marks.
    void SetInUseIcon(const std::string& vehicleID);
    void ChangeOwner(ItemUsageManager::ItemType type, const std::string& itemID, const std::string& oldOwnerID,
                     const std::string& newOwnerID);
    const std::string& OwnerID() const { return ownerID; }

    engine::Ref<ScrollRectSnap> scrollRect;
    std::shared_ptr<engine::Sprite> sprite;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Image> inUseIcon;
    ItemUsageManager::ItemType itemType = ItemUsageManager::ItemType::Wheels;

    static void Describe(engine::TypeBuilder<GarageWornItemTypeID>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    std::string ownerID;
};

/// A wheel item's cell.
class GarageWheelTypeID : public GarageWornItemTypeID {
public:
    std::string ID() const override { return wheelType; }
    void SetID(std::string id) override { wheelType = std::move(id); }

    std::string wheelType;

    static void Describe(engine::TypeBuilder<GarageWheelTypeID>& type);
};

/// A hub item's cell.
class GarageHubTypeID : public GarageWornItemTypeID {
public:
    GarageHubTypeID() { itemType = ItemUsageManager::ItemType::Hubs; }
    std::string ID() const override { return hubType; }
    void SetID(std::string id) override { hubType = std::move(id); }

    std::string hubType;

    static void Describe(engine::TypeBuilder<GarageHubTypeID>& type);
};

/// A car's cell, with a padlock while the car is not owned that says whether it can be afforded.
class GarageVehicleTypeID : public GarageItemTypeID {
public:
    std::string ID() const override { return vehicleType; }
    void SetID(std::string id) override { vehicleType = std::move(id); }
    bool IsObtained() const override;
    void OnClick(engine::Button& button) override;
    void SetNewToFalseOnItem() override;
    bool Selected() const { return selected; }

    engine::Ref<ScrollRectSnap> scrollRect;
    std::string vehicleType;
    engine::Ref<engine::Image> vehicleIcon;
    std::shared_ptr<engine::Sprite> vehicleSprite;
    engine::Ref<engine::Image> InSlotImage;
    engine::Ref<engine::Image> PadLock;
    std::shared_ptr<engine::Sprite> defaultPadLock;
    std::shared_ptr<engine::Sprite> affordablePadLock;

    static void Describe(engine::TypeBuilder<GarageVehicleTypeID>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCurrencyChanged();
    void OnLootCrateVehicleObtained(const std::string& carID);
    bool Affordable() const;

    engine::Ref<CarSettingsState> state;
    bool currencySubscribed = false;
};

/// Fits one wheel mesh to every garage car below it, for scenes that show all cars on the same wheels.
class AssignWheelsToGarageVehicles : public engine::Component {
public:
    std::shared_ptr<engine::Mesh> wheelMesh;

    static void Describe(engine::TypeBuilder<AssignWheelsToGarageVehicles>& type);

private:
    void OnEnable() override;
};

/// Holds the garage's three carousels, for the menu state to fill the car carousel when it opens.
class ScrollRectInstantiator : public engine::Component {
public:
    static engine::Ref<ScrollRectInstantiator> Instance() { return instance; }
    void Initialize();

    engine::Ref<ScrollRectSnap> vehiclesRectSnap;
    engine::Ref<ScrollRectSnap> wheelsRectSnap;
    engine::Ref<ScrollRectSnap> hubsRectSnap;

    static void Describe(engine::TypeBuilder<ScrollRectInstantiator>& type);

private:
    void OnCreate() override { instance = *this; }
    void OnDestroy() override;

    static inline engine::Ref<ScrollRectInstantiator> instance;
};

/// What a wheel cell shows while its wheel is locked and once it is unlocked, for the template to switch.
class SetWheelsLockedContent : public engine::Component {
public:
    engine::Ref<engine::SceneObject> stateUnlocked, stateLocked;
    engine::Ref<engine::Image> lockedGradient;
    std::string wheelID;

    static void Describe(engine::TypeBuilder<SetWheelsLockedContent>& type);
};

/// The same for a hub cell.
class SetWheelHubsLockedContent : public engine::Component {
public:
    engine::Ref<engine::SceneObject> stateUnlocked, stateLocked;
    engine::Ref<engine::Image> gradientLocked;
    engine::Ref<GarageItemTypeID> garageItemType;
    std::string hubsID;

    static void Describe(engine::TypeBuilder<SetWheelHubsLockedContent>& type);
};

} // namespace holdvane
