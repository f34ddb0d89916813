/*
 * Loads the build's record from the resources and makes it available in two ways. One component
 * holds the record itself and follows the start of the agents; the other turns it into a line of
 * text with a screen rectangle. Each loads its own copy through `LoadBuildInfo`, and both accept a
 * null record.
 */
#include "app/widgets/build_version.h"

#include "app/agents/application_initialization.h"
#include "engine/canvas/screen.h"
#include "engine/io/bytes.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "foundation/util/object_serializer.h"

#include <fmt/format.h>

namespace holdvane {

namespace {

std::string_view TypeName(BuildInfoType type) {
    switch (type) {
    case BuildInfoType::DEVELOPMENT: return "DEVELOPMENT";
    case BuildInfoType::RELEASE: return "RELEASE";
    case BuildInfoType::NONE: break;
    }
    // Also reached by numbers outside the enum, which a record read from data could hold.
    return "NONE";
}

} // namespace

std::string BuildInfoDefinition::ToString() const {
    return fmt::format("{} BUILD, version {}, build {}, {:04}/{:02}/{:02} {:02}:{:02}", TypeName(BuildType),
                       BuildVersion, BuildCount, BuildDate.Year(), BuildDate.Month(), BuildDate.Day(), BuildDate.Hour(),
                       BuildDate.Minute());
}

std::shared_ptr<BuildInfoDefinition> BuildInfoDataManager::LoadBuildInfo() {
    const auto file = engine::Resources::Load<engine::TextAsset>(ResourcePath);
    if (!file)
        return nullptr;
    return Velmoran::Serializer::DeserializeXML<BuildInfoDefinition>(engine::AsBytes(file->contents));
}

void BuildVersion::OnCreate() {
    ComponentSingleton::OnCreate();
    buildInfo = BuildInfoDataManager::LoadBuildInfo();
    // If the agents are already up, the handler runs directly, since waiting for a notice that has
    // passed could last forever.
    if (ApplicationInitialization::IsInitialized())
        OnAgentsInitialized();
    else
        ApplicationInitialization::InitializedEvent.Add(this, &BuildVersion::OnAgentsInitialized);
    ApplicationInitialization::Refresh.Add(this, &BuildVersion::OnRefresh);
}

void BuildVersion::OnAgentsInitialized() {
    // The start matters once, so the subscription ends here.
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
}

void BuildVersion::OnDestroy() {
    // Still needed here, because the object may be destroyed before the agents start.
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
    ApplicationInitialization::Refresh.RemoveAll(this);
}

void BuildVersionGUI::OnCreate() {
    buildData = BuildInfoDataManager::LoadBuildInfo();
    // Without a record the text stays empty and the placement keeps its default.
    if (!buildData)
        return;
    buildInfoString = buildData->ToString();
    const engine::Vector2 screen = engine::Screen::Size();
    const auto height = static_cast<float>(fontSize);
    // The y coordinate counts from the top: on a 1920 by 1080 screen with font size 20 the strip
    // starts at y 1060 and is 1920 wide and 20 high.
    labelPlacement = engine::Rect{0, screen.y - height, screen.x, height};
}

void BuildInfoDefinition::Describe(engine::TypeBuilder<BuildInfoDefinition>& type) {
    type.Field("BuildType", &BuildInfoDefinition::BuildType);
    type.Field("BuildDate", &BuildInfoDefinition::BuildDate);
    type.Field("BuildCount", &BuildInfoDefinition::BuildCount);
    type.Field("BuildVersion", &BuildInfoDefinition::BuildVersion);
}

void BuildVersion::Describe(engine::TypeBuilder<BuildVersion>& type) {
    type.Base<engine::Component>();
}

void BuildVersionGUI::Describe(engine::TypeBuilder<BuildVersionGUI>& type) {
    type.Base<engine::Component>();
    // Only the font size is registered; the other members are filled in `OnCreate`.
    type.Field("fontSize", &BuildVersionGUI::fontSize);
}

} // namespace holdvane
