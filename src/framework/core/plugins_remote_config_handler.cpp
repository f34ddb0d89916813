/*
 * Waits for two starts, the framework's and then the plug-in service's, before it reads the remote
 * patch and applies it. After that, each new download triggers another try. The handler keeps its
 * own pointer to the plug-in service, so that it unsubscribes from the same object it subscribed
 * to.
 */
#include "framework/core/plugins_remote_config_handler.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

namespace Velmoran {

void PluginsRemoteHandlerConfig::Describe(engine::TypeBuilder<PluginsRemoteHandlerConfig>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("coreDiffKey", &PluginsRemoteHandlerConfig::coreDiffKey);
}

void PluginsRemoteConfigHandler::Initialize(std::function<void()> configDownloaded) {
    // The facade may have no configuration yet, in which case it is loaded here.
    const auto config = Core::Config ? Core::Config : Config::ConfigTools::LoadConfig();
    const auto node = config->GetConfigNode<PluginsRemoteHandlerConfig>(PluginsRemoteHandlerConfig::DefaultConfigKey);
    coreDiffKey = node ? node->coreDiffKey : std::string();
    // With no node or an empty key nothing is subscribed, so the later steps never run.
    if (!coreDiffKey.empty())
        Core::InitializationSucceeded.Add(this, &PluginsRemoteConfigHandler::OnCoreInitialized);
    // Called at once, before any remote value is read: the patch comes later, and the caller need
    // not wait for it.
    if (configDownloaded)
        configDownloaded();
}

void PluginsRemoteConfigHandler::Deinitialize(std::function<void()> done) {
    Core::InitializationSucceeded.RemoveAll(this);
    Unsubscribe();
    if (done)
        done();
}

void PluginsRemoteConfigHandler::Unsubscribe() {
    if (plugins) {
        plugins->Initialized.RemoveAll(this);
        plugins->Config().NewConfigDownloaded.RemoveAll(this);
    }
    plugins.reset();
}

void PluginsRemoteConfigHandler::OnCoreInitialized() {
    // After a restart of the framework the service may be another object, and handlers left from
    // the last start would run twice.
    Unsubscribe();
    plugins = Core::Plugins;
    // Without a plug-in service there are no remote parameters to read.
    if (!plugins)
        return;
    if (plugins->IsInitialized())
        OnPluginsReady();
    else
        plugins->Initialized.Add(this, &PluginsRemoteConfigHandler::OnPluginsReady);
}

void PluginsRemoteConfigHandler::OnPluginsReady() {
    if (!plugins)
        return;
    // Readiness is needed once; from here on the download event takes over.
    plugins->Initialized.RemoveAll(this);
    TryApplyPatch();
    plugins->Config().NewConfigDownloaded.Add(this, &PluginsRemoteConfigHandler::TryApplyPatch);
}

void PluginsRemoteConfigHandler::TryApplyPatch() {
    if (!plugins)
        return;
    // The empty default stands for "no patch", so a missing parameter leaves the configuration as
    // it is.
    const std::string patch = plugins->Config().GetParameter(coreDiffKey, "");
    if (!patch.empty())
        Config::ConfigTools::ApplyPatch(patch, true);
}

void PluginsRemoteConfigHandler::Describe(engine::TypeBuilder<PluginsRemoteConfigHandler>& type) {
    type.Base<Config::IRemoteConfigHandler>();
}

} // namespace Velmoran
