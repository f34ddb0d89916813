#pragma once

#include "engine/core/routine.h"
#include "menus/carousel/scroll_rect_snap.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class Transform;
} // namespace engine

namespace holdvane {

class GarageWornItemTypeID;
class RandomizedItemData;
enum class RandomizedItemTypes;

/// The garage's row of the player's wheel or hub items, one cell per item, highest tier first. It is filled at its
/// first use, grows with the items won when the garage is entered again, and shrinks as items are destroyed. From 15
/// items on it loops as a carousel; below that it pages. Ids are the items' unique ids.
class ItemScrollRectSnap : public ScrollRectSnap {
public:
    static constexpr int CarouselFrom = 15; ///< items

    void Initialize() override;
    void OnGarageEntered() override;

    /// Cells for the ids from `startIndex` on.
    void CreateItems(std::size_t startIndex);
    /// Pictures and cells of the cells from `startIndex` on, each id once.
    void FillSprites(std::size_t startIndex);
    /// Highest tier first, the player's order kept among equals; positions follow.
    void SortItems();
    /// Numbers the cells as they stand in the row.
    virtual void ReasignIndexes();
    /// False, changing nothing, for an id that has no cell.
    bool RemoveItem(const std::string& id);
    /// Brings the cell of what the garage's car wears to the middle.
    void MoveToWorn();
    /// Null for an id that has no cell.
    engine::SceneObject* GetItemObject(const std::string& id) const;

    const std::vector<std::string>& ItemIDs() const { return itemIDs; }
    /// What the row lists; before it has made its cells, what it will list then.
    std::vector<std::string> ListedIDs() const { return itemIDs.empty() ? FetchIDs() : itemIDs; }
    /// The cells in the row.
    int ItemCount() const { return static_cast<int>(list.size()); }
    const std::map<std::string, std::shared_ptr<engine::Sprite>>& Sprites() const { return sprites; }

    engine::Ref<engine::Transform> content;
    engine::Ref<engine::SceneObject> itemPrefab;

    static void Describe(engine::TypeBuilder<ItemScrollRectSnap>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    virtual RandomizedItemTypes Kind() const = 0;
    virtual std::string DefaultItem() const = 0;
    /// The item the garage's car wears of this kind.
    virtual std::string WornItem() const = 0;
    /// The upgrade screen's view that shows this row.
    virtual int View() const = 0;

    std::vector<std::string> FetchIDs() const;

    std::vector<std::string> itemIDs;
    std::vector<engine::Ref<GarageWornItemTypeID>> list;
    std::map<std::string, engine::Ref<GarageWornItemTypeID>> cells;
    std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
    std::size_t count = 0;
    bool initializeChild = false;

private:
    /// Measures the elements again once the layout has placed the new cells.
    engine::Routine ReinitializeAfterLayout();
    void OnViewChanged(int view);
    /// Puts out this kind's badge once none of the cells is new any more.
    void OnItemViewed(std::shared_ptr<RandomizedItemData> item);
    void UpdateCarouselMode();
};

/// The player's wheels.
class WheelsScrollRectSnap : public ItemScrollRectSnap {
public:
    void CreateWheels(std::size_t startIndex) { CreateItems(startIndex); }
    void SortWheels() { SortItems(); }
    bool RemoveWheel(const std::string& id) { return RemoveItem(id); }
    engine::SceneObject* GetWheelObject(const std::string& id) const { return GetItemObject(id); }
    /// Each wheel's cell, by the wheel's id.
    const std::map<std::string, engine::Ref<GarageWornItemTypeID>>& GarageWheelsID() const { return cells; }

    static void Describe(engine::TypeBuilder<WheelsScrollRectSnap>& type);

protected:
    RandomizedItemTypes Kind() const override;
    std::string DefaultItem() const override;
    std::string WornItem() const override;
    int View() const override;
};

/// The player's hubs; the button that opens them works only while the player has one.
class HubsRectSnap : public ItemScrollRectSnap {
public:
    void Initialize() override;
    /// Puts the cells at the end of the row in the order of `GarageHubsID` and numbers them so.
    void ReasignIndexes() override;
    void CreateHubs(std::size_t startIndex) { CreateItems(startIndex); }
    void SortHubs() { SortItems(); }
    bool RemoveHub(const std::string& id) { return RemoveItem(id); }
    engine::SceneObject* GetHubsObject(const std::string& id) const { return GetItemObject(id); }
    /// Each hub's cell, by the hub's id.
    const std::map<std::string, engine::Ref<GarageWornItemTypeID>>& GarageHubsID() const { return cells; }

    engine::Ref<engine::Button> hubsButton;

    static void Describe(engine::TypeBuilder<HubsRectSnap>& type);

protected:
    RandomizedItemTypes Kind() const override;
    std::string DefaultItem() const override;
    std::string WornItem() const override;
    int View() const override;
};

} // namespace holdvane
