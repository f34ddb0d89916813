#include "app/prefs/prefs_init_term.h"

#include "app/app_types.h"
#include "app/prefs/save_batching.h"
#include "data/cloud/android_cloud_save_service.h"
#include "data/controllers/data_conflict_controller.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

namespace holdvane {

void PrefsInitTerm::OnStart() {
    const auto cloud = Velmoran::Core::GetService<Velmoran::Data::ICloudSaveService>();
    if (!cloud)
        return;
    // Only the saved-games cloud has conflicts to settle.
    const auto savedGames = std::dynamic_pointer_cast<Velmoran::Data::AndroidCloudSaveService>(cloud);
    if (!savedGames)
        return;
    cloud->SaveConflicted.Add(this, &PrefsInitTerm::Conflict2);
    // A conflict met before this started may have gone to a listener that does not answer, and the start-up would
    // wait for it for ever.
    for (const auto& conflict : savedGames->UnresolvedConflicts())
        Conflict2(conflict);
}

void PrefsInitTerm::Conflict2(const std::shared_ptr<Velmoran::Data::ICloudSaveConflictResolver>& resolver) {
    resolver->UseRemote([](bool success) {
        engine::WriteLog(engine::LogLevel::Error, std::string("USE REMOTE RESOLVE: ") + (success ? "True" : "False"));
    });
}

void PrefsInitTerm::Conflict(Velmoran::Data::IDataConflict& conflict) {
    conflict.UseCurrentData();
}

void PrefsInitTerm::Describe(engine::TypeBuilder<PrefsInitTerm>& type) {
    type.Base<engine::Component>();
}

void RegisterAppPrefsTypes() {
    engine::TypeRegistry::Add<PrefsInitTerm, SaveBatching>();
}

} // namespace holdvane
