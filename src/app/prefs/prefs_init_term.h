#pragma once

#include "engine/scene/component.h"

#include <memory>

namespace Velmoran::Data {
class ICloudSaveConflictResolver;
class IDataConflict;
} // namespace Velmoran::Data

namespace holdvane {

/// Settles every conflict of the cloud snapshot in favour of the copy stored in the cloud, from the moment its scene
/// starts; those met before that and still unanswered are settled as it starts.
class PrefsInitTerm : public engine::Component {
public:
    void Conflict2(const std::shared_ptr<Velmoran::Data::ICloudSaveConflictResolver>& resolver);
    /// Keeps the data on this device when the data service meets a conflict. Not subscribed: the data service
    /// settles its own conflicts.
    void Conflict(Velmoran::Data::IDataConflict& conflict);

    static void Describe(engine::TypeBuilder<PrefsInitTerm>& type);

protected:
    /// The boot scene is made before the services, so they are looked for once it starts.
    void OnStart() override;
};

} // namespace holdvane
