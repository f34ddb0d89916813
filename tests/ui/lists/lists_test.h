/*
 * Gives the list tests a real list built from a template, with data and rows that are easy to
 * check. Places makes numbered entries, the list hands them to pooled NoteRow components through
 * DisplayValue, and Visible reads back the numbers that the slots show. A test calls Make first,
 * then fills the list with SetValue.
 */
#pragma once

#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "ui/lists/async_scrollable_list.h"
#include "ui/lists/scrollable_list.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmoran::UI {

/// One ranking row's data: its place.
struct Place : ListEntry {
    explicit Place(int place) : place(place) {}
    int place;
};

/// A row that remembers what it was last told to show.
class NoteRow : public IScrollableElement, public ISelectableElement {
public:
    void OnSelect() override { ++selects; }
    void OnUnselect() override { ++unselects; }
    void DisplayValue(const ListEntryPtr& value) override {
        shown = value;
        ++displays;
    }
    /// The place shown, -1 for nothing, -2 for the placeholder of `dummy`.
    int Shown(const ListEntryPtr& dummy = nullptr) const {
        // The null check has to come first: `dummy` is null by default, and an empty row would
        // otherwise match it and count as a placeholder.
        if (!shown)
            return -1;
        if (shown == dummy)
            return -2;
        auto place = std::dynamic_pointer_cast<const Place>(shown);
        // An entry that is neither the placeholder nor a Place gives -3, so it cannot be mistaken
        // for the other cases.
        return place ? place->place : -3;
    }

    ListEntryPtr shown;
    int displays = 0;
    int selects = 0, unselects = 0;

    static void Describe(engine::TypeBuilder<NoteRow>& type) {
        // The row template in ListTest::Make refers to the component by this name, so the two must
        // stay the same.
        type.Name("Test.NoteRow");
        type.Base<IScrollableElement>();
    }
};

// Numbers run upwards from `from`: Places(8, 5) holds 8 to 12. A count of zero or less gives an
// empty vector.
inline std::vector<ListEntryPtr> Places(int from, int count) {
    std::vector<ListEntryPtr> made;
    for (int i = 0; i < count; ++i)
        made.push_back(std::make_shared<const Place>(from + i));
    return made;
}

/// A list of 100-unit rows in a view `length` units long, built from a template as a window would build it.
class ListTest : public engine::EngineTest {
protected:
    void SetUp() override {
        holdvane::RegisterGameTypes();
        // The type must be registered before Make instantiates a template that names it.
        engine::TypeRegistry::Add<NoteRow>();
        EngineTest::SetUp();
    }

    // `fields` and `moreChildren` are pasted into the template as raw JSON without a leading
    // comma, which is added here when they are not empty. `rowComponents` is read at this point
    // too, so a test sets it before the call.
    template <class List = ScrollableList>
    List& Make(float length, std::string_view fields = "", std::string_view type = "ScrollableList",
               bool horizontal = false, std::string_view moreChildren = "") {
        // A new path for each call lets one test build several lists with different fields.
        const std::string path = fmt::format("Test/List{}", ++made);
        // The length runs along the scrolling axis. A vertical list is 400 units wide, which gives
        // a grid four 100-unit columns.
        const std::string size = horizontal ? fmt::format("[{}, 100]", length) : fmt::format("[400, {}]", length);
        WriteContent(path + ".template", fmt::format(R"({{
          "components": {{"RectTransform": {{}}, "Canvas": {{"renderMode": "Overlay"}}}},
          "children": [{{"name": "List",
            "components": {{
              "RectTransform": {{"sizeDelta": {0}}},
              "ScrollRect": {{"content": "@List/Content", "movementType": "Elastic", "inertia": true}},
              "Velmoran.UI.{1}": {{"elementTemplate": "@List/Row"{2}{3}{4}}}
            }},
            "children": [
              {{"name": "Content", "components": {{"RectTransform": {{}}}}}},
              {{"name": "Row", "active": false,
                "components": {{"RectTransform": {{"sizeDelta": [100, 100]}}, "Test.NoteRow": {{}}{6}}}}}{5}
            ]}}]}})",
                                                     size, type, horizontal ? R"(, "scrollMode": "Horizontal")" : "",
                                                     fields.empty() ? "" : ", ", fields,
                                                     moreChildren.empty() ? "" : fmt::format(", {}", moreChildren),
                                                     rowComponents.empty() ? "" : fmt::format(", {}", rowComponents)));
        root = engine::Instantiate(engine::Resources::RequireTemplate(path));
        RunFrames(1);
        // `root` and `listObject` now point to the newest list; a reference from an earlier call
        // still means the older one.
        listObject = &root->GetTransform().Find("List")->Object();
        return *listObject->GetComponent<List>();
    }

    // Takes an index into the pool, not a slot: in a recycling list, pool row 0 stands one row
    // before the first slot. An index outside the pool throws.
    static NoteRow& Row(const ScrollableList& list, int poolIndex) {
        return dynamic_cast<NoteRow&>(*list.Elements().at(poolIndex));
    }
    /// The place each visible slot shows.
    static std::vector<int> Visible(const ScrollableList& list, const ListEntryPtr& dummy = nullptr) {
        std::vector<int> places;
        // The last slot is included, so three slots give three numbers.
        for (int slot = list.FirstSlotIndex(); slot <= list.LastSlotIndex(); ++slot)
            places.push_back(dynamic_cast<NoteRow&>(*list.GetElementAtSlot(slot)).Shown(dummy));
        return places;
    }

    engine::Ref<engine::SceneObject> root;
    engine::SceneObject* listObject = nullptr;
    int made = 0;
    /// More components of the row template, in template form.
    std::string rowComponents;
};

} // namespace Velmoran::UI
