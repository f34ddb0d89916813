#pragma once

#include "data/configuration/data_config_node.h"
#include "data/service/data_service_interface.h"

#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Data {

/// One configured profile.
class Profile : public IProfile {
public:
    explicit Profile(ProfileDefinition definition) : definition(std::move(definition)) {}
    const std::string& Key() const override { return definition.key; }
    const std::string& UniqueIdentifier() const override { return definition.uniqueIdentifier; }

private:
    ProfileDefinition definition;
};

/// The configured profiles; with none configured, one "DefaultProfile" whose identifier is empty, so that its keys
/// carry no prefix. Lookups compare exactly and find the first match.
class Profiles {
public:
    void Initialize(const std::vector<ProfileDefinition>& configured);

    std::vector<std::string> GetProfilesKeys() const;
    std::vector<const IProfile*> GetProfiles() const;
    const IProfile* GetProfile(const std::string& profileKey) const;
    const IProfile* GetProfileByIdentifier(const std::string& profileIdentifier) const;
    bool ProfileExists(const std::string& profileKey) const { return GetProfile(profileKey) != nullptr; }
    bool ProfileExistsByIdentifier(const std::string& identifier) const {
        return GetProfileByIdentifier(identifier) != nullptr;
    }

private:
    std::optional<std::vector<Profile>> profiles;
};

} // namespace Velmoran::Data
