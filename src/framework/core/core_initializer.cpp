/*
 * Turns the configuration and the reflected service classes into a running set of services, and
 * takes that set down again. Initialize loads the configuration, may wait for a remote one, and
 * then has one Record built per service, sorted by dependency, given an object and started in
 * turn. The sorted records are the shared state: StartFrom walks them forwards, StopFrom
 * backwards, and GetService searches them from the front. A step may finish later through a
 * callback, so each walk advances by callback instead of by loop.
 */
#include "framework/core/core_initializer.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/core/services_facade_config_node.h"
#include "framework/logging/log.h"
#include "framework/util/extension_methods.h"
#include "framework/util/performance.h"
#include "framework/util/reflection_utility.h"

namespace Velmoran {

using engine::TypeInfo;

void ServicesConfig::Describe(engine::TypeBuilder<ServicesConfig>& type) {
    type.Field("assetsServiceType", &ServicesConfig::assetsServiceType);
    type.Field("advertsServiceType", &ServicesConfig::advertsServiceType).Formerly("advertsModuleType");
    type.Field("audioServiceType", &ServicesConfig::audioServiceType).Formerly("audioModuleType");
    type.Field("dataServiceType", &ServicesConfig::dataServiceType).Formerly("dataModuleType");
    // Two former names are chained here, so both stay tied to the same field; a further rename
    // should add to the chain and not replace it.
    type.Field("localizationServiceType", &ServicesConfig::localizationServiceType)
        .Formerly("localeModuleType")
        .Formerly("localeServiceType");
    type.Field("loggerConfiguratorServiceType", &ServicesConfig::loggerConfiguratorServiceType)
        .Formerly("loggerConfiguratorType");
    type.Field("pluginsServiceType", &ServicesConfig::pluginsServiceType).Formerly("pluginsModuleType");
    type.Field("stateServiceType", &ServicesConfig::stateServiceType).Formerly("stateModuleType");
    type.Field("storeServiceType", &ServicesConfig::storeServiceType).Formerly("storeModuleType");
    type.Field("dateTimeServiceType", &ServicesConfig::dateTimeServiceType);
}

void ServicesFacadeConfigNode::Describe(engine::TypeBuilder<ServicesFacadeConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("initializeCoreAutomatically", &ServicesFacadeConfigNode::initializeCoreAutomatically);
    type.Field("remoteConfigHandlerTypeName", &ServicesFacadeConfigNode::remoteConfigHandlerTypeName);
    type.Field("loadRemoteConfigOnInitializationInEditor",
               &ServicesFacadeConfigNode::loadRemoteConfigOnInitializationInEditor);
    type.Field("waitForRemoteConfig", &ServicesFacadeConfigNode::waitForRemoteConfig);
    type.Field("servicesConfig", &ServicesFacadeConfigNode::servicesConfig).Formerly("modulesConfig");
    type.Field("ignoredInitializationFailureTypes", &ServicesFacadeConfigNode::ignoredInitializationFailureTypes);
}

/// One service: its class, the type by which it is known, its declarations and its object.
struct CoreInitializer::Record : engine::Tracked {
    // Null while a configured interface has no usable class. BuildRecords drops such records at
    // its end, so the code that runs after it can dereference this.
    const TypeInfo* serviceType = nullptr;
    const TypeInfo* identifyingType = nullptr;
    bool configured = false;
    // Points into coreProperties, so that vector must not change while records exist. Null when
    // the core has no member for the identifying type.
    const CoreProperty* property = nullptr;
    // Unset and empty mean different things: unset falls back to other rules in Predecessors,
    // while an empty list says that nothing is required.
    std::optional<std::vector<const TypeInfo*>> requiredServices;
    std::optional<std::vector<const TypeInfo*>> initializeAfterServices;

    std::shared_ptr<void> instance; ///< The whole object.
    ICoreServiceBase* service = nullptr;
    IAsyncCoreService* asyncService = nullptr;
    bool isServiceInitialized = false;
    // Used once: whoever calls it takes it out first, so a service that raises its event twice
    // advances the start-up only once.
    std::function<void(bool)> initializeCallback;
    std::function<void()> deinitializeCallback;

    std::string Text() const {
        return fmt::format("{} - {}", serviceType ? serviceType->name : identifyingType->name,
                           configured ? "TypeConfigurableCoreServiceInitializer" : "TypeCoreServiceInitializer");
    }
    // An ordinary type has to be the service's class or its identifying type exactly; deriving
    // from it is not enough. A type marked LegacyServiceName also matches when it is a base of the
    // identifying type or derives from it.
    bool Matches(const TypeInfo& type) const {
        if (&type == serviceType || &type == identifyingType)
            return true;
        return type.attributes.Find<LegacyServiceName>() && identifyingType &&
               (identifyingType->Is(type) || type.Is(*identifyingType));
    }
    // The identifying type's declaration wins over the one on the class. Without either, a failure
    // of this service is tolerated.
    bool FailsStartUp() const {
        if (!identifyingType)
            return false;
        const auto* declared = identifyingType->attributes.Find<ServiceInitializationConfiguration>();
        if (!declared && serviceType)
            declared = serviceType->attributes.Find<ServiceInitializationConfiguration>();
        return declared && declared->failCoreInitializationOnServiceInitializationFail;
    }

    // Needs serviceType to be set. The current attributes win over the older module ones, which
    // are read only when the current one is absent. A name that cannot be resolved is logged and
    // left out, so Predecessors does not list it as missing.
    void ReadDeclarations() {
        const auto resolve = [this](const std::vector<std::string>& names) {
            std::vector<const TypeInfo*> types;
            for (const std::string& name : names)
                if (const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(name))
                    types.push_back(type);
                else
                    Log::ErrorFormat("The service type {0} that {1} declares is not known", name, serviceType->name);
            return types;
        };
        if (const auto* required = serviceType->attributes.Find<RequiredServices>())
            requiredServices = resolve(required->typeNames);
        else if (const auto* legacy = serviceType->attributes.Find<RequiredModules>())
            requiredServices = resolve(legacy->typeNames);
        if (const auto* after = serviceType->attributes.Find<InitializeAfterServices>())
            initializeAfterServices = resolve(after->typeNames);
        else if (const auto* legacy = serviceType->attributes.Find<InitializeAfterModules>())
            initializeAfterServices = resolve(legacy->typeNames);
    }
};

CoreInitializer::CoreInitializer(std::string coreName, std::vector<CoreProperty> properties)
    : coreName(std::move(coreName)), coreProperties(std::move(properties)) {}

// Defined here because destroying the records needs the complete Record type, which exists only in
// this file.
CoreInitializer::~CoreInitializer() = default;

// Compares type identity, so a derived type does not find the member of its base.
const CoreProperty* CoreInitializer::PropertyOf(const TypeInfo& type) const {
    for (const CoreProperty& property : coreProperties)
        if (property.type == &type)
            return &property;
    return nullptr;
}

void CoreInitializer::InitializeLocalConfig() {
    // The loaded configuration is kept until FinishStop drops it, which lets both Core::Setup and
    // Initialize call this without loading twice.
    if (config)
        return;
    const CoreProperty* property = PropertyOf(engine::TypeOf<Config::Config>());
    if (!property)
        throw ArgumentError(fmt::format("Type '{}' does not contain public static Config property and as such is not "
                                        "fit to be treated as 'Core' class.",
                                        coreName));
    config = Config::ConfigTools::LoadConfig();
    property->set(config);
}

std::shared_ptr<ServicesFacadeConfigNode> CoreInitializer::GetServicesFacadeConfigNode() {
    // Stays null until the local configuration is loaded, and is cached from then until
    // FinishStop.
    if (!servicesFacadeConfigNode && config)
        servicesFacadeConfigNode = config->GetConfigNode<ServicesFacadeConfigNode>(ServicesFacadeConfigNode::ConfigKey);
    return servicesFacadeConfigNode;
}

void CoreInitializer::Initialize(std::function<void(bool)> done) {
    if (isInitialized) {
        Log::Warning("Core is already initialized. Cannot initialize it again until it's deinitialized.");
        return;
    }
    if (isInitializing) {
        Log::Warning("Core is in process of initialization. Cannot Initialize it again until current initialization "
                     "process fails or until it's deinitialized.");
        return;
    }
    // Set before anything that can call back, because the remote handler's callback checks it and
    // may run before its Initialize returns.
    isInitializing = true;
    initializationCallback = std::move(done);
    InitializeLocalConfig();
    const auto node = GetServicesFacadeConfigNode();
    if (const CoreProperty* property = PropertyOf(engine::TypeOf<Config::IRemoteConfigHandler>())) {
        // If the name resolves to no type, or no handler can be made, start-up goes on with the
        // local configuration alone.
        const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(node->remoteConfigHandlerTypeName);
        auto handler =
            type ? ReflectionUtility::CreateInstance(*type, engine::TypeOf<Config::IRemoteConfigHandler>()) : nullptr;
        if (handler) {
            remoteConfigHandler = std::static_pointer_cast<Config::IRemoteConfigHandler>(handler);
            // The member is filled before the handler starts, so code that runs during its start
            // can already reach it.
            property->set(handler);
            if (remoteConfigHandler->IsAwaitable() && node->waitForRemoteConfig) {
                engine::Ref<CoreInitializer> self(this);
                remoteConfigHandler->Initialize([self] {
                    // An answer is dropped if the initializer is gone, the start-up has ended or
                    // records already exist, so a repeated answer does not build the services a
                    // second time.
                    if (self && self->isInitializing && self->records.empty())
                        self->InitializeServices();
                });
                return;
            }
            // Nobody waits for this handler: the services start straight away, whether or not it
            // has finished.
            remoteConfigHandler->Initialize({});
        }
    }
    InitializeServices();
    // Follows InitializeServices because Core::Plugins is filled there, when the service objects
    // are made.
    if (!Config::ConfigTools::IsConfigFileUnchanged())
        if (Core::Plugins)
            Core::Plugins->Tracking().LogEvent("core_config_hash_mismatch");
}

// Collects services from two sources: interfaces with a ServiceTypeKey, whose class the
// configuration picks, and the remaining creatable classes, which are taken as they are. No object
// is made yet.
void CoreInitializer::BuildRecords() {
    // A start that failed before leaves its records; this one builds its own.
    records.clear();
    defaultRequirements.clear();
    const TypeInfo& serviceBase = engine::TypeOf<ICoreService>();
    const auto candidates = ReflectionUtility::GetInheritingTypes(serviceBase, true);
    std::vector<const TypeInfo*> configuredInterfaces;
    for (const TypeInfo* candidate : candidates)
        if (candidate->attributes.Find<ServiceTypeKey>())
            configuredInterfaces.push_back(candidate);

    std::vector<std::unique_ptr<Record>> configured;
    for (const TypeInfo* interface : configuredInterfaces) {
        auto record = std::make_unique<Record>();
        record->configured = true;
        record->identifyingType = interface;
        const auto* key = interface->attributes.Find<ServiceTypeKey>();
        const auto leaf = config->GetProperty(key->typeKey, "");
        const std::string& named = leaf ? leaf->Value() : std::string();
        // A name in the configuration wins over the default. If that name is unknown, the error is
        // logged and the default is not tried; with neither a name nor a default, the interface
        // gets no service.
        if (!named.empty()) {
            record->serviceType = ReflectionUtility::GetTypeIncludingFormerNames(named);
            if (!record->serviceType)
                Log::ErrorFormat("The reflected type {0} was not found in Assembly. This might have happened because "
                                 "of namespace change. Please verify your 'Services Facade Config'",
                                 named);
        } else if (!key->defaultType.empty()) {
            record->serviceType = ReflectionUtility::GetTypeIncludingFormerNames(key->defaultType);
        }
        // A class that cannot be created is treated like one that was not found.
        if (record->serviceType && !record->serviceType->CanCreate())
            record->serviceType = nullptr;
        if (record->serviceType)
            record->ReadDeclarations();
        // Added even when no class was found. That does no harm, because default requirements only
        // order the services and are not checked for missing ones.
        defaultRequirements.push_back(interface);
        configured.push_back(std::move(record));
    }

    for (const TypeInfo* candidate : candidates) {
        if (!candidate->CanCreate())
            continue;
        const bool implementsConfigured =
            std::any_of(configuredInterfaces.begin(), configuredInterfaces.end(),
                        [&](const TypeInfo* interface) { return candidate->Is(*interface); });
        // Implementations of a configured interface are left to the configuration. Without this
        // skip, a class it did not choose would run beside the chosen one.
        if (implementsConfigured)
            continue;
        auto record = std::make_unique<Record>();
        record->serviceType = candidate;
        record->identifyingType = candidate;
        // The first abstract candidate marked ServiceIdentifyingType that the class derives from
        // becomes its identity; otherwise the class stands for itself. The identity decides which
        // core member the service fills.
        for (const TypeInfo* other : candidates)
            if (other != candidate && !other->CanCreate() && other->attributes.Find<ServiceIdentifyingType>() &&
                candidate->Is(*other)) {
                record->identifyingType = other;
                break;
            }
        record->ReadDeclarations();
        records.push_back(std::move(record));
    }
    for (auto& record : configured)
        if (record->serviceType)
            records.push_back(std::move(record));
    for (auto& record : records)
        record->property = PropertyOf(*record->identifyingType);
}

// Finds the records that must start before this one. InitializeAfterServices alone gives just the
// listed ones, and required services are added to them when both are declared. With neither, the
// record depends on the configured interfaces in defaultRequirements. Only declared requirements
// are checked, and each must be met by exactly one service.
std::vector<CoreInitializer::Record*> CoreInitializer::Predecessors(Record& record, bool& met) {
    std::vector<Record*> predecessors;
    const auto collect = [&](const std::vector<const TypeInfo*>& types) {
        for (const auto& other : records)
            for (const TypeInfo* type : types)
                if (other->Matches(*type))
                    predecessors.push_back(other.get());
    };
    if (record.initializeAfterServices) {
        collect(*record.initializeAfterServices);
        if (!record.requiredServices)
            return predecessors;
    }
    const auto& requirements = record.requiredServices ? *record.requiredServices : defaultRequirements;
    collect(requirements);
    if (!record.requiredServices)
        return predecessors;

    std::vector<std::string> missing;
    std::vector<std::string> redundant;
    for (const TypeInfo* type : requirements) {
        std::vector<const Record*> matching;
        // A record can be in predecessors more than once, for instance when it is both a required
        // and an initialize-after service, so it is counted once here. If A is matched by X, X and
        // Y, the matches are X and Y and A is reported as redundant.
        for (const Record* predecessor : predecessors)
            if (predecessor->Matches(*type) &&
                std::find(matching.begin(), matching.end(), predecessor) == matching.end())
                matching.push_back(predecessor);
        if (matching.empty()) {
            missing.push_back("'" + type->name + "'");
        } else if (matching.size() > 1) {
            std::string line = "\n'" + type->name + "': ";
            for (std::size_t i = 0; i < matching.size(); ++i)
                line += (i ? ", " : "") + matching[i]->Text();
            redundant.push_back(line);
        }
    }
    if (missing.empty() && redundant.empty())
        return predecessors;
    // Only ever lowered here, as the caller shares one flag across all records. Sorting goes on,
    // so one attempt can log the problems of several services.
    met = false;
    std::string message =
        "Cannot Initialize Core. Services required by '" + record.Text() + "' are not set up correctly.";
    if (!missing.empty()) {
        message += "\nMissing required services: ";
        for (std::size_t i = 0; i < missing.size(); ++i)
            message += (i ? ", " : "") + missing[i];
    }
    if (!redundant.empty()) {
        message += "\nRedundant implementations found of required service types:";
        for (const std::string& line : redundant)
            message += line;
    }
    message += "\nCheck Service Facade Config Node, install missing services or remove redundant implementations of "
               "services.";
    Log::Error(message);
    return predecessors;
}

void CoreInitializer::InitializeServices() {
    const auto diagnostics = config->GetPropertyTree("diagnostics");
    Exceptions::Initialize(diagnostics.get());
    BuildRecords();

    bool met = true;
    std::vector<Record*> unsorted;
    for (const auto& record : records)
        unsorted.push_back(record.get());
    std::vector<Record*> sorted;
    try {
        // The requirement check happens as a side effect of the sort, which asks Predecessors for
        // each record's dependencies and so may clear met.
        sorted = TopologicalSort<Record*>(
            unsorted, [&](Record* record) { return Predecessors(*record, met); }, true,
            [](Record* record) { return record->Text(); });
    } catch (const CyclicDependencyError& error) {
        throw std::runtime_error(fmt::format("Core initialization failed. Cyclic dependency between services found. "
                                             "Details can be found in inner exception:\n'{}'",
                                             error.what()));
    }
    // No service object exists at this point, so giving up only means dropping the records. The
    // callback is taken out and the flag cleared before the call, so the callback may start a new
    // attempt.
    if (!met) {
        records.clear();
        isInitializing = false;
        if (auto done = std::exchange(initializationCallback, {}))
            done(false);
        return;
    }
    std::vector<std::unique_ptr<Record>> ordered;
    // The sorted list holds plain pointers, so ownership is moved over by matching addresses. The
    // records themselves stay where they are, which keeps those pointers valid, and an entry
    // already moved is null and cannot match again.
    for (Record* record : sorted)
        for (auto& owned : records)
            if (owned.get() == record)
                ordered.push_back(std::move(owned));
    records = std::move(ordered);

    // Objects are made and published for the whole list before the first one starts, so a service
    // can reach another through Core even if that one starts later.
    for (const auto& record : records) {
        if (record->instance)
            continue;
        record->instance = ReflectionUtility::CreateInstance(*record->serviceType, *record->serviceType);
        void* whole = record->instance.get();
        // The instance points at the whole object as void, so each base must be reached through
        // Upcast; with several bases, a plain cast from void could give a wrong address.
        record->service =
            static_cast<ICoreServiceBase*>(record->serviceType->Upcast(whole, engine::TypeOf<ICoreServiceBase>()));
        // The configuration can name a class that does not implement the interface. Should
        // Exceptions::Throw return, the continue keeps that object out of the core member.
        if (!record->serviceType->Is(*record->identifyingType)) {
            Exceptions::Throw(ArgumentError(fmt::format("'{}' is not an implementation of '{}'. Invalid 'Services "
                                                        "Facade Config'.",
                                                        record->serviceType->name, record->identifyingType->name)));
            continue;
        }
        record->asyncService =
            static_cast<IAsyncCoreService*>(record->serviceType->Upcast(whole, engine::TypeOf<IAsyncCoreService>()));
        if (record->asyncService) {
            // The handlers may hold a plain pointer because the record lives on the heap and does
            // not move when the list is reordered.
            Record* owner = record.get();
            record->asyncService->InitializationSucceeded.Add(owner, [owner] {
                owner->isServiceInitialized = true;
                if (auto report = std::exchange(owner->initializeCallback, {}))
                    report(true);
            });
            record->asyncService->InitializationFailed.Add(owner, [owner] {
                owner->isServiceInitialized = false;
                if (auto report = std::exchange(owner->initializeCallback, {}))
                    report(false);
            });
            record->asyncService->Deinitialized.Add(owner, [owner] {
                owner->isServiceInitialized = false;
                if (auto report = std::exchange(owner->deinitializeCallback, {}))
                    report();
            });
        }
        // This pointer shares ownership with instance but points at the identifying type's part of
        // the object, which is the address the setter's cast expects.
        if (record->property)
            record->property->set(
                std::shared_ptr<void>(record->instance, record->serviceType->Upcast(whole, *record->identifyingType)));
    }
    StartFrom(0);
}

// The result comes through report: before returning for a synchronous service, and from the
// service's own event for an asynchronous one.
void CoreInitializer::InitializeService(Record& record, std::function<void(bool)> report) {
    if (record.isServiceInitialized) {
        report(true);
        return;
    }
    const std::string measure = "core_service_init_" + record.identifyingType->name;
    if (record.asyncService) {
        // Stored before Initialize is called, because a service may raise its event from inside
        // that call and the report would otherwise be lost.
        record.initializeCallback = [measure, report = std::move(report)](bool success) {
            Performance::EndExecution(measure);
            report(success);
        };
        Log::InfoFormat("Will initialize service asynchronously: {0}", record.identifyingType->name);
        Performance::StartExecution(measure);
        record.service->Initialize();
        return;
    }
    if (!record.service) {
        report(false);
        return;
    }
    Log::InfoFormat("Will initialize service synchronously: {0}", record.identifyingType->name);
    Performance::StartExecution(measure);
    record.service->Initialize();
    Performance::EndExecution(measure);
    // A synchronous service has no event, so returning without an exception is not enough: it must
    // also say that it is initialized.
    record.isServiceInitialized = record.service->IsInitialized();
    report(record.isServiceInitialized);
}

// Starts one service and goes on to the next from its report. With three records the calls are 0,
// 1 and 2, and 3 finishes with success; with no records, the first call finishes at once.
void CoreInitializer::StartFrom(std::size_t index) {
    if (index >= records.size()) {
        Finish(true);
        return;
    }
    Record& record = *records[index];
    engine::Ref<CoreInitializer> self(this);
    auto report = [self, index](bool success) {
        // A report can arrive late, when the initializer is gone or its records have been dropped.
        if (!self || index >= self->records.size())
            return;
        const Record& reported = *self->records[index];
        Log::InfoFormat("Initialize service of type '{0}'", reported.serviceType->name);
        const auto& ignored = self->servicesFacadeConfigNode->ignoredInitializationFailureTypes;
        // True means the start-up may go on, not that the service succeeded. A failed service
        // whose declaration would stop the start-up is still passed over if its class name is in
        // the ignored list.
        const bool counts = success || !reported.FailsStartUp() ||
                            std::find(ignored.begin(), ignored.end(), reported.serviceType->name) != ignored.end();
        if (!counts) {
            Log::ErrorFormat("Core initialization failed. Service that failed to initialize is '{0}'",
                             reported.serviceType->name);
            self->Finish(false);
            return;
        }
        self->StartFrom(index + 1);
    };
    // A service that throws from its start has failed it, so the start-up still ends with a report.
    try {
        InitializeService(record, report);
    } catch (const std::exception& error) {
        Log::ErrorFormat("Exception while initializing services:\n{0}", error.what());
        // Dropped so that an event raised after the exception cannot report the same service a
        // second time.
        record.initializeCallback = {};
        report(false);
    }
}

void CoreInitializer::Finish(bool success) {
    Log::InfoFormat("'{0}' initialization finished with {1}.", coreName, success ? "success" : "failure");
    // The flags are settled before the callback runs, so it sees the final state.
    isInitializing = false;
    isInitialized = success;
    if (auto done = std::exchange(initializationCallback, {}))
        done(success);
}

void CoreInitializer::Deinitialize(bool clearServiceInstances, std::function<void()> done) {
    // Both refusals still call done, since Core relies on that callback to clear its own flags and
    // raise Deinitialized.
    if (!isInitialized) {
        Log::Warning("Cannot start deinitialization process until Core is initialized.");
        if (done)
            done();
        return;
    }
    if (isDeinitializing) {
        Log::Warning("Core is being deinitialized. Cannot start another deinitialization process until current one is "
                     "finished.");
        if (done)
            done();
        return;
    }
    deinitializationCallback = std::move(done);
    clearOnStop = clearServiceInstances;
    isDeinitializing = true;
    Log::InfoFormat("Deinitializing Core class of type '{0}'", coreName);
    StopFrom(records.size());
}

// The index is one past the service to stop. With three records, 3 stops the last, 1 stops the
// first, and 0 moves on to the remote handler, which was started before the services and so goes
// last.
void CoreInitializer::StopFrom(std::size_t index) {
    if (index == 0) {
        if (!remoteConfigHandler) {
            FinishStop();
            return;
        }
        engine::Ref<CoreInitializer> self(this);
        remoteConfigHandler->Deinitialize([self] {
            if (!self)
                return;
            // The handler and its member are dropped whatever clearOnStop says, because the next
            // Initialize makes a new one.
            if (const CoreProperty* property = self->PropertyOf(engine::TypeOf<Config::IRemoteConfigHandler>()))
                property->set(nullptr);
            self->remoteConfigHandler.reset();
            self->FinishStop();
        });
        return;
    }
    Record& record = *records[index - 1];
    Log::InfoFormat("Deinitialize service of type '{0}'", record.serviceType->name);
    engine::Ref<CoreInitializer> self(this);
    const auto next = [self, index] {
        if (self)
            self->StopFrom(index - 1);
    };
    if (record.asyncService) {
        // Set before the call for the same reason as at the start: Deinitialized may be raised
        // before Deinitialize returns.
        record.deinitializeCallback = next;
        record.service->Deinitialize();
        return;
    }
    if (record.service) {
        engine::RunGuarded("stopping a service", [&] { record.service->Deinitialize(); });
        record.isServiceInitialized = false;
    }
    // Called outside RunGuarded, so the remaining stops do not run nested inside this service's
    // guard.
    next();
}

// Returns the initializer to the state in which Initialize can run again. Both the core member and
// the record own the object, so both must let go; it lives on if somebody else still holds it.
void CoreInitializer::FinishStop() {
    if (clearOnStop)
        for (const auto& record : records) {
            if (record->property)
                record->property->set(nullptr);
            record->instance.reset();
            record->service = nullptr;
            record->asyncService = nullptr;
        }
    if (config)
        config->ClearWeakReferences();
    // Dropping this makes the next InitializeLocalConfig load a fresh configuration; Core::Config
    // holds its own reference until then.
    config.reset();
    servicesFacadeConfigNode.reset();
    Exceptions::Deinitialize();
    // Services that are kept stay alive through the facade's members; the records go.
    std::vector<std::unique_ptr<Record>> dropped = std::move(records);
    records.clear();
    defaultRequirements.clear();
    isInitialized = false;
    isDeinitializing = false;
    // Called last, when the flags and lists are already reset, so the callback can start the core
    // again, as in a restart. The old records live until this method returns.
    if (auto done = std::exchange(deinitializationCallback, {}))
        done();
}

// Tests the real class, so any of its base types finds it and the first match in list order wins.
// Services are found once their objects are made, even before they start. The result shares
// ownership and points at the requested type's part of the object.
std::shared_ptr<void> CoreInitializer::GetService(const TypeInfo& type) const {
    for (const auto& record : records)
        if (record->instance && record->serviceType->Is(type))
            return std::shared_ptr<void>(record->instance, record->serviceType->Upcast(record->instance.get(), type));
    return nullptr;
}

// Empty before the records are built and again after a stop.
std::vector<const TypeInfo*> CoreInitializer::StartOrder() const {
    std::vector<const TypeInfo*> order;
    for (const auto& record : records)
        order.push_back(record->serviceType);
    return order;
}

} // namespace Velmoran
