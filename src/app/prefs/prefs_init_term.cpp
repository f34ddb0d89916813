#include "app/prefs/prefs_init_term.h"

#include "app/app_types.h"
#include "data/cloud/android_cloud_save_service.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

namespace holdvane {

void PrefsInitTerm::OnStart() {
    const auto cloud = Velmoran::Core::GetService<Velmoran::Data::ICloudSaveService>();
    if (!cloud)
        return;
    // Only the saved-games cloud has conflicts to settle.
    if (std::dynamic_pointer_cast<Velmoran::Data::AndroidCloudSaveService>(cloud))
        cloud->SaveConflicted.Add(this, &PrefsInitTerm::Conflict2);
}

void PrefsInitTerm::Conflict2(const std::shared_ptr<Velmoran::Data::ICloudSaveConflictResolver>& resolver) {
    resolver->UseRemote([](bool success) {
        engine::WriteLog(engine::LogLevel::Error, std::string("USE REMOTE RESOLVE: ") + (success ? "True" : "False"));
    });
}

void PrefsInitTerm::Describe(engine::TypeBuilder<PrefsInitTerm>& type) {
    type.Base<engine::Component>();
}

void RegisterAppPrefsTypes() {
    engine::TypeRegistry::Add<PrefsInitTerm>();
}

} // namespace holdvane
