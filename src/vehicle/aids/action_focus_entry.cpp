#include "vehicle/aids/action_focus_entry.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

void ActionFocusEntry::OnEnable() {
    // The focus lets the entry go after its usual time; a disabled entry is only switched off, as the focus holds it.
    if (const auto focus = ActionFocus::Instance())
        registered = focus->AddFocusTarget(GetTransform(), Weight, Radius);
}

void ActionFocusEntry::OnDisable() {
    if (registered)
        registered->Active = false;
}

void ActionFocusEntry::Describe(engine::TypeBuilder<ActionFocusEntry>& type) {
    type.Base<engine::Component>();
    type.Field("Radius", &ActionFocusEntry::Radius);
    type.Field("Weight", &ActionFocusEntry::Weight);
}

} // namespace holdvane
