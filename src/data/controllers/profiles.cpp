/*
 * Builds the profile list from the configured definitions and answers lookups by linear search in
 * configured order. Until `Initialize` has run the optional is empty, and the getters then give
 * empty lists or null.
 */
#include "data/controllers/profiles.h"

namespace Velmoran::Data {

void Profiles::Initialize(const std::vector<ProfileDefinition>& configured) {
    // A second call starts from a new vector, so definitions do not pile up over repeated calls.
    profiles.emplace();
    for (const ProfileDefinition& definition : configured)
        profiles->emplace_back(definition);
    if (profiles->empty())
        profiles->emplace_back(ProfileDefinition{"DefaultProfile", ""});
}

std::vector<std::string> Profiles::GetProfilesKeys() const {
    std::vector<std::string> keys;
    if (profiles)
        for (const Profile& profile : *profiles)
            keys.push_back(profile.Key());
    return keys;
}

// The pointers lead into this object's own vector, so they dangle after another `Initialize` or
// once the object is gone.
std::vector<const IProfile*> Profiles::GetProfiles() const {
    std::vector<const IProfile*> all;
    if (profiles)
        for (const Profile& profile : *profiles)
            all.push_back(&profile);
    return all;
}

const IProfile* Profiles::GetProfile(const std::string& profileKey) const {
    if (profiles)
        for (const Profile& profile : *profiles)
            if (profile.Key() == profileKey)
                return &profile;
    return nullptr;
}

const IProfile* Profiles::GetProfileByIdentifier(const std::string& identifier) const {
    if (profiles)
        for (const Profile& profile : *profiles)
            if (profile.UniqueIdentifier() == identifier)
                return &profile;
    return nullptr;
}

} // namespace Velmoran::Data
