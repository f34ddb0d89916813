#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace holdvane {

/// A canvas with a row of `count` 100-unit cells "E0", "E1"… in a 400-unit view "View" under a snapping carousel;
/// `snapFields` adds fields to the carousel. Cell i sits under the snap centre when the content stands at -100 i.
inline std::string CarouselRowTemplate(int count, std::string_view snapFields = "") {
    std::string cells;
    for (int i = 0; i < count; ++i)
        cells += fmt::format(R"({}{{"name": "E{}", "components": {{"RectTransform": {{"sizeDelta": [100, 100]}},
                                "LayoutElement": {{"minWidth": 100, "preferredWidth": 100}}}}}})",
                             i ? ", " : "", i);
    return fmt::format(R"({{
          "components": {{"RectTransform": {{}}, "Canvas": {{"renderMode": "Overlay"}}}},
          "children": [{{"name": "View",
            "components": {{
              "RectTransform": {{"sizeDelta": [400, 200]}},
              "ScrollRect": {{"content": "@View/Content", "horizontal": true, "vertical": false,
                             "movementType": "Unrestricted", "inertia": false}},
              "Holdvane.UI.ScrollRectSnap": {{"snapCenter": "@View/Center"{}{}}}
            }},
            "children": [
              {{"name": "Center", "components": {{"RectTransform": {{"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                                                                  "sizeDelta": [0, 0]}}}}}},
              {{"name": "Content", "components": {{
                 "RectTransform": {{"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [{}, 0]}},
                 "HorizontalLayoutGroup": {{"childControlWidth": false, "childForceExpandWidth": false}}}},
               "children": [{}]}}
            ]}}]}})",
                       snapFields.empty() ? "" : ", ", snapFields, 100 * count, cells);
}

} // namespace holdvane
