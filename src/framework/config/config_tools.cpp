/*
 * Turns the shipped configuration text into one live tree and keeps a remote patch layered over it
 * across starts. Text goes from a resource through the JSON reader into a `Config`, and a stored
 * patch that matches the build's hash is merged in before the tree is handed out. The last tree is
 * cached here, and a new patch is merged into that same object. The patch file, its counter-patch
 * and two preferences together describe the stored patch, so the code that stores or discards it
 * has to keep them in step.
 */
#include "framework/config/config_tools.h"

#include "engine/core/log.h"
#include "engine/io/compression.h"
#include "engine/io/preferences.h"
#include "engine/math/date_time.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "framework/config/config.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/cryptography_utility.h"
#include "framework/util/file_utility.h"

namespace Velmoran::Config {

namespace {

constexpr auto Persistent = TargetDirectory::PersistentDataPath;
/// A shipped configuration is a few megabytes at most; a bigger unpacked one is refused.
constexpr std::size_t MaxConfigBytes = 64u << 20;

// Null until the first cached load and again after `ResetConfigCache`. `ApplyPatch` merges into
// this object, so its holders see a patch without asking for the tree again.
std::shared_ptr<Config> lastLoadedConfig;

// `IsCreated` is asked first, so `Instance` is reached only once the framework's logger exists;
// until then the engine's log takes the text. With the framework's logger, a level other than Info
// or Warning is written as an error.
void Write(engine::LogLevel level, const std::string& text) {
    if (Log::IsCreated() && Log::Instance()) {
        switch (level) {
        case engine::LogLevel::Info: Log::Info(text); break;
        case engine::LogLevel::Warning: Log::Warning(text); break;
        default: Log::Error(text); break;
        }
    } else {
        engine::WriteLog(level, text);
    }
}

engine::Preferences& Prefs() {
    return engine::Preferences::Shared();
}

// A missing asset and an empty one both give an empty string, so callers cannot tell them apart.
std::string ResourceText(std::string_view path) {
    const auto asset = engine::Resources::Load<engine::TextAsset>(path);
    return asset ? asset->contents : std::string();
}

// The preference holds the hash of the configuration that was current when the patch was stored.
// Once a build ships another hash the two differ, and the patch no longer counts as belonging
// here.
bool StoredPatchBelongsHere() {
    return FileUtility::FileExists(ConfigTools::LastPatchFilename, Persistent) &&
           Prefs().GetString(ConfigTools::PatchedConfigHashKey) == ConfigTools::GetConfigHash();
}

/// Counter-patch, then patch, then the preferences, so that a failure part-way never leaves a patch without the
/// values that it replaced.
bool StorePatch(std::string_view patchText, const PropertyTree& counterPatch, const std::string& patchId) {
    // The counter-patch becomes text before anything else happens. It may share leaves with the
    // live tree, and the caller updates that tree next, so text made later would hold the new
    // values instead of the old ones.
    const std::string counter = Json::GetJsonFromPropertyTree(counterPatch);
    // The `||` stops at the first failure: if the counter-patch cannot be written, the patch file
    // is not touched, and in either case the preferences keep their former values.
    if (FileUtility::WriteTextFile(ConfigTools::LastCounterPatchFilename, counter, Persistent) !=
            WriteResult::Success ||
        FileUtility::WriteTextFile(ConfigTools::LastPatchFilename, patchText, Persistent) != WriteResult::Success) {
        Write(engine::LogLevel::Error, "Could not save patch on the disk because of I/O Exception");
        return false;
    }
    Prefs().SetString(ConfigTools::LastPatchIdKey, patchId);
    Prefs().SetString(ConfigTools::PatchedConfigHashKey, ConfigTools::GetConfigHash());
    return true;
}

/// A stored patch that cannot be read is never applied: it is moved aside once, with its counter-patch and the
/// preferences that name it, so that the next start neither reads nor reports it again, and a new patch is stored
/// as the first one.
void SetBrokenPatchAside(const std::string& path, const std::string& whyNot) {
    std::string stamp = engine::DateTime::Now().ToSortable();
    // Colons are not allowed in Windows file names, so a time such as 10:15:30 becomes 10-15-30.
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    const std::string aside = std::string(ConfigTools::LastPatchFilename) + ".broken-" + stamp;
    FileUtility::MoveFile(ConfigTools::LastPatchFilename, aside, Persistent);
    // Whether the move worked is read from the disk: if the old name is still there, the file is
    // deleted instead, since leaving it would make the next start read it again.
    const bool moved = !FileUtility::FileExists(ConfigTools::LastPatchFilename, Persistent);
    if (!moved)
        FileUtility::DeleteFile(ConfigTools::LastPatchFilename, Persistent);
    FileUtility::DeleteFile(ConfigTools::LastCounterPatchFilename, Persistent);
    Prefs().SetString(ConfigTools::LastPatchIdKey, "");
    Prefs().SetString(ConfigTools::PatchedConfigHashKey, "");
    Write(engine::LogLevel::Error,
          fmt::format("The stored config patch '{}' cannot be read, and is not applied: {}. {}", path, whyNot,
                      moved ? "It is kept aside in '" + FileUtility::GetGlobalPathToFile(aside, Persistent) + "'."
                            : std::string("It could not be kept aside, and is deleted.")));
}

} // namespace

std::string ConfigHash::HashValue() {
    std::string hash = ResourceText("Core/ConfigHash");
    // A line break at the end of the resource would make every comparison with a computed checksum
    // fail; "ab12" followed by a newline becomes "ab12". The cast is needed because `std::isspace`
    // is undefined for negative `char` values.
    while (!hash.empty() && std::isspace(static_cast<unsigned char>(hash.back())))
        hash.pop_back();
    return hash;
}

std::string ConfigTools::GetChecksum(std::string_view text) {
    return CryptographyUtility::MD5(text);
}

// A build without a hash gives false for any text, rather than counting as a match.
bool ConfigTools::ValidateHash(std::string_view configText) {
    const std::string hash = GetConfigHash();
    return !hash.empty() && GetChecksum(configText) == hash;
}

std::shared_ptr<Config> ConfigTools::LoadConfig(bool forceReload) {
    // A forced reload builds a new tree. Holders of the former one keep an object that later
    // patches do not reach.
    if (lastLoadedConfig && !forceReload)
        return lastLoadedConfig;
    // The cache is assigned only after loading has succeeded; if the JSON reader throws, the
    // former tree stays cached.
    lastLoadedConfig = LoadConfig(LoadConfigText(false));
    return lastLoadedConfig;
}

// Builds a separate tree, stored patch included, and leaves the cached one alone.
std::shared_ptr<Config> ConfigTools::LoadConfigFromFile() {
    return LoadConfig(LoadConfigText(false));
}

std::shared_ptr<Config> ConfigTools::LoadedConfig() {
    return lastLoadedConfig;
}

void ConfigTools::ResetConfigCache() {
    lastLoadedConfig.reset();
}

std::optional<std::string> ConfigTools::LoadConfigText(bool checkStreamingAssets) {
    if (checkStreamingAssets)
        if (auto text = FileUtility::ReadTextFile(RelativeConfigPath, Persistent))
            return text;
    std::optional<std::string> text;
    // An empty "Core/config" counts as absent, so the compressed resource is tried next.
    if (std::string plain = ResourceText("Core/config"); !plain.empty()) {
        text = std::move(plain);
    } else {
        Write(engine::LogLevel::Warning, "Could not load local Config");
        const auto compressed = engine::Resources::Load<engine::TextAsset>("Core/compressed_config");
        if (!compressed) {
            Write(engine::LogLevel::Warning, "Local config not found");
            Write(engine::LogLevel::Error, "The game's configuration is missing: the content holds neither "
                                           "Core/config nor Core/compressed_config, so the game cannot start its "
                                           "screens. Bake the content again.");
        } else if (compressed->contents.empty()) {
            Write(engine::LogLevel::Warning, "Local config is empty");
        } else {
            std::string whyNot;
            // The limit is 64 × 1,048,576 = 67,108,864 bytes of unpacked text. A refusal leaves
            // `text` unset, and `LoadConfig` then builds an empty tree.
            if (const auto bytes = engine::GUnzip(engine::AsBytes(compressed->contents), MaxConfigBytes, &whyNot)) {
                text = std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
                Write(engine::LogLevel::Info, "Loaded local config from compressed file.");
            } else {
                Write(engine::LogLevel::Error, "The compressed config cannot be unpacked: " + whyNot);
            }
        }
    }
    if (text)
        configFileUnchanged = ValidateHash(*text);
    return text;
}

std::shared_ptr<Config> ConfigTools::LoadConfig(const std::optional<std::string>& configText) {
    // Without text the result is an empty tree, and the stored patch is not looked at.
    if (!configText)
        return std::make_shared<Config>();
    std::shared_ptr<PropertyTree> tree;
    try {
        tree = Json::GetPropertyTreeFromJson(*configText, RelativeConfigPath);
    } catch (const std::exception& error) {
        Write(engine::LogLevel::Error, "Corrupted config file. Check config.json.");
        throw;
    }
    auto config = std::make_shared<Config>(*tree);
    if (!FileUtility::FileExists(LastPatchFilename, Persistent))
        return config;
    if (StoredPatchBelongsHere()) {
        const std::string path = FileUtility::GetGlobalPathToFile(LastPatchFilename, Persistent);
        const auto patch = FileUtility::ReadTextFile(LastPatchFilename, Persistent);
        if (patch && !patch->empty()) {
            // `whyNot` collects both kinds of refusal, a parse error and a top level that is an
            // array, so that one test below decides between applying the patch and setting it
            // aside.
            std::shared_ptr<PropertyTree> tree;
            std::string whyNot;
            try {
                tree = Json::GetPropertyTreeFromJson(*patch, LastPatchFilename);
                if (tree->HasSequentialLayout)
                    whyNot = "it is no JSON object";
            } catch (const std::exception& error) {
                whyNot = error.what();
            }
            if (whyNot.empty())
                config->Update(*tree, "The stored config patch '" + path + "'");
            else
                SetBrokenPatchAside(path, whyNot);
        }
    } else {
        // The game was updated since: the stored patch was made for another configuration.
        Prefs().SetString(PatchedConfigHashKey, "");
        Prefs().SetString(LastPatchIdKey, "");
        FileUtility::DeleteFile(RelativeCompressedConfigPath, Persistent);
        FileUtility::DeleteFile(LastCounterPatchFilename, Persistent);
    }
    return config;
}

void ConfigTools::ApplyPatch(std::string_view patchText, bool permanent) {
    // The id is the checksum of the raw text, so the same JSON with other spacing counts as a new
    // patch. Only a permanent patch records its id; one applied for this run alone is not
    // recognised when it comes again.
    const std::string patchId = GetChecksum(patchText);
    const std::string lastId = Prefs().GetString(LastPatchIdKey);
    if (!lastId.empty() && lastId == patchId && FileUtility::FileExists(LastPatchFilename, Persistent)) {
        Write(engine::LogLevel::Info, "New patch is identical to currently applied one");
        return;
    }
    std::shared_ptr<PropertyTree> patch;
    try {
        patch = Json::GetPropertyTreeFromJson(patchText, "the config patch");
    } catch (const std::exception& error) {
        Write(engine::LogLevel::Error, std::string("The config patch is no JSON, and is not applied: ") + error.what());
        return;
    }
    if (patch->HasSequentialLayout) {
        Write(engine::LogLevel::Error, "The config patch is no JSON object, and is not applied");
        return;
    }
    // Loading comes before the question below because a load can itself set an unreadable stored
    // patch aside, and this patch is then handled as the first one.
    const auto config = LoadConfig();
    if (StoredPatchBelongsHere()) {
        const auto counterText = FileUtility::ReadTextFile(LastCounterPatchFilename, Persistent);
        std::shared_ptr<PropertyTree> oldCounter;
        try {
            if (counterText && !counterText->empty())
                oldCounter = Json::GetPropertyTreeFromJson(*counterText, LastCounterPatchFilename);
        } catch (const std::exception&) {
            oldCounter.reset();
        }
        // A counter-patch that is missing, empty or unreadable ends here with nothing applied:
        // without it, the values under the stored patch are unknown.
        if (!oldCounter) {
            Write(engine::LogLevel::Error,
                  "Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
            return;
        }
        // The old counter-patch is asked first because the live tree already holds patched values.
        // If the file has a=1 and the stored patch made it 2, a new patch with a=4 must record 1,
        // not 2. This has to run before `oldCounter` is updated below, which would overwrite those
        // originals.
        if (permanent)
            StorePatch(patchText, *ThreeWayMerge(*patch, oldCounter.get(), config.get()), patchId);
        // Laying the new patch over the old counter-patch gives one tree that both restores and
        // patches. With file values a=1 and b=3, a stored patch a=2 and a new patch b=5, the
        // counter-patch a=1 becomes a=1, b=5, and the live tree ends with exactly that.
        oldCounter->Update(*patch);
        config->Update(*oldCounter, "The config patch " + patchId);
        return;
    }
    // With no stored patch to undo, the values about to be replaced are those in the live tree, so
    // it serves as both checks.
    if (permanent)
        StorePatch(patchText, *ThreeWayMerge(*patch, config.get(), config.get()), patchId);
    config->Update(*patch, "The config patch " + patchId);
}

std::shared_ptr<PropertyTree> ConfigTools::ThreeWayMerge(const PropertyTree& source, const PropertyTree* firstCheck,
                                                         const PropertyTree* secondCheck) {
    auto result = std::make_shared<PropertyTree>();
    result->HasSequentialLayout = source.HasSequentialLayout;
    // A null check is accepted, so the recursion can go on below a key that only one of the two
    // trees has.
    const auto subTree = [](const PropertyTree* check, const std::string& key) -> const PropertyTree* {
        if (!check)
            return nullptr;
        const auto* found = check->GetPropertyTrees().TryGet(key);
        return found ? found->get() : nullptr;
    };
    for (const auto& [key, tree] : source.GetPropertyTrees()) {
        const PropertyTree* first = subTree(firstCheck, key);
        const PropertyTree* second = subTree(secondCheck, key);
        // One null leaf stands for a whole sub-tree that the patch introduces. When the
        // counter-patch is merged later, `PropertyTree::Merge` lets that null replace the
        // sub-tree, which takes the addition back.
        if (!first && !second)
            result->AddProperty(key, std::make_shared<JsonProperty>("null", JsonObjectType::Null));
        else
            result->AddPropertyTree(key, ThreeWayMerge(*tree, first, second));
    }
    for (const auto& [key, leaf] : source.GetProperties()) {
        const auto* first = firstCheck ? firstCheck->GetProperties().TryGet(key) : nullptr;
        const auto* second = secondCheck ? secondCheck->GetProperties().TryGet(key) : nullptr;
        // The leaf itself is shared, not copied, so the result shows later changes to the tree it
        // came from. Turn it into text before updating either check.
        if (first)
            result->AddProperty(key, *first);
        else if (second)
            result->AddProperty(key, *second);
        else
            result->AddProperty(key, std::make_shared<JsonProperty>("null", JsonObjectType::Null));
    }
    return result;
}

// The hash preference can stay, because `StoredPatchBelongsHere` also requires the patch file.
void ConfigTools::DeleteLastConfigPatch() {
    FileUtility::DeleteFile(LastPatchFilename, Persistent);
    FileUtility::DeleteFile(LastCounterPatchFilename, Persistent);
    Prefs().SetString(LastPatchIdKey, "");
}

} // namespace Velmoran::Config
