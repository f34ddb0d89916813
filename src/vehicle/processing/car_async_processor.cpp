/*
 * Steps the registered cars' physics, with the calculations of fast cars moved to a worker.
 * PerformUpdate copies the inputs of the fast cars and posts their operations, steps the other
 * cars on the main thread, then joins each operation and applies its forces. An operation's atomic
 * state passes from Idle to Requested to Running and back, and whichever thread moves it to
 * Running does the work. Dispose ends an operation before its car is let go.
 */
#include "vehicle/processing/car_async_processor.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_fixed_update.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "vehicle/aids/car_drift_helper.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <limits>

namespace holdvane {

namespace {

// The pointer is taken by value, so the operation outlives its controller until the worker sees
// the kill flag and the loop ends.
engine::Routine WorkerLoop(std::shared_ptr<AsyncCarUpdateOperation> operation) {
    while (operation->PerformOnWorker())
        co_yield 0.f;
}

} // namespace

void AsyncCarUpdateOperation::Calculate() {
    drivetrain->PerformCalculations();
    dynamics->PerformCalculations();
    for (Wheel* wheel : wheels)
        if (wheel->axlesNumber != 0 && !wheel->skipWheelUpdate)
            wheel->PerformCalculations();
}

// The inputs must be complete before this, because the worker may start at once.
void AsyncCarUpdateOperation::Request() {
    state = Requested;
}

void AsyncCarUpdateOperation::Run() {
    try {
        Calculate();
    } catch (...) {
        {
            // A failed calculation must also return to Idle and wake the waiter, or Join would
            // wait forever.
            std::lock_guard lock(mutex);
            state = Idle;
        }
        finished.notify_all();
        throw;
    }
    {
        // Join tests the state under the same mutex, so the change cannot slip in between its test
        // and its sleep and leave the wake-up unnoticed.
        std::lock_guard lock(mutex);
        state = Idle;
    }
    finished.notify_all();
}

bool AsyncCarUpdateOperation::PerformOnWorker() {
    if (kill)
        return false;
    int expected = Requested;
    // The exchange succeeds for one thread only, so a request is not calculated twice when Join
    // tries to take it at the same moment.
    if (state.compare_exchange_strong(expected, Running))
        Run();
    return !kill;
}

// A request the worker has not taken yet is run right here, a running one is waited for, and an
// idle operation returns at once. Afterwards the results are ready to apply.
void AsyncCarUpdateOperation::Join() {
    int expected = Requested;
    if (state.compare_exchange_strong(expected, Running)) {
        Run();
        return;
    }
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return state.load() != Running; });
}

void CarAsyncController::Initialize(Drivetrain& train, bool mayUseWorker) {
    car = &train;
    drivetrain = &train;
    dynamics = train.carDynamics;
    rigidbody = train.body;
    wheels = train.axles ? train.axles->allWheels : std::vector<Wheel*>{};
    driftHelper = train.GetComponent<CarDriftHelper>();
    // Without a worker or car dynamics the controller stays synchronous: no operation is made, and
    // ApplyForces calculates everything itself.
    if (!mayUseWorker || !dynamics)
        return;
    isAsync = true;
    train.asyncUpdate = this;
    for (Wheel* wheel : wheels)
        wheel->asyncUpdate = this;
    asyncOperation = std::make_shared<AsyncCarUpdateOperation>();
    asyncOperation->drivetrain = drivetrain;
    asyncOperation->dynamics = dynamics;
    asyncOperation->wheels = wheels;
    Velmoran::TimingFixedUpdate::RunOnMultiThread(WorkerLoop(asyncOperation));
}

void CarAsyncController::UpdateProcessingParameters() {
    performProcessing = car && car->Object().ActiveInHierarchy() && car->IsActiveAndEnabled();
    // A spare car of a participant's sequence waits unprocessed until it is driven.
    if (performProcessing)
        if (const auto match = car->GetComponent<MultiplayerCarControllerVoxel>(); match && match->Entity())
            performProcessing = match->IsCurrentCar();
}

bool CarAsyncController::PerformAsync() const {
    const CarAsyncProcessor* processor = CarAsyncProcessor::Instance();
    // Slow cars are calculated on the main thread even when they have an operation.
    return isAsync && rigidbody && processor && engine::Length(rigidbody->Velocity()) > processor->MinAsyncVelo;
}

void CarAsyncController::ApplyForces() {
    // Nothing may touch the drivetrain or the wheels while the worker still calculates on them.
    if (asyncOperation)
        asyncOperation->Join();
    if (perfAsync) {
        drivetrain->ApplyForces();
        StepDriftHelper();
        for (Wheel* wheel : wheels)
            wheel->ApplyForces();
        return;
    }
    // Nothing was prepared for this car in advance, so inputs, calculation and forces follow one
    // another here; the fast path took its inputs in PerformUpdate.
    drivetrain->InitValues();
    drivetrain->PerformCalculations();
    drivetrain->ApplyForces();
    StepDriftHelper();
    dynamics->PerformCalculations();
    for (Wheel* wheel : wheels)
        if (wheel->axlesNumber != 0 && !wheel->skipWheelUpdate) {
            wheel->InitValues();
            wheel->PerformCalculations();
            wheel->ApplyForces();
        }
}

void CarAsyncController::StepDriftHelper() {
    if (driftHelper && driftHelper->IsActiveAndEnabled())
        driftHelper->PerformFixedUpdate();
}

void CarAsyncController::InitValues() {
    drivetrain->InitValues();
    for (Wheel* wheel : wheels)
        wheel->InitValues();
}

void CarAsyncController::InitAsyncOperation() {
    if (asyncOperation)
        asyncOperation->Request();
}

void CarAsyncController::Dispose() {
    if (asyncOperation) {
        // The operation holds plain pointers to the car's wheels. Once Join returns, no
        // calculation is under way and no request is left for the worker to pick up.
        asyncOperation->Kill();
        asyncOperation->Join();
    }
    if (Drivetrain* train = car.Get()) {
        train->asyncUpdate = nullptr;
        for (Wheel* wheel : wheels)
            wheel->asyncUpdate = nullptr;
    }
}

void CarAsyncProcessor::OnCreate() {
    instance = this;
    Velmoran::TimingFixedUpdate::FindOrCreateShared();
}

void CarAsyncProcessor::OnDestroy() {
    for (auto& controller : allCars)
        controller->Dispose();
    allCars.clear();
    if (instance == this)
        instance = nullptr;
}

void CarAsyncProcessor::OnFrame() {
    // Frame code that runs after this finds no calculation still in progress.
    for (auto& controller : allCars)
        if (controller->asyncOperation)
            controller->asyncOperation->Join();
}

void CarAsyncProcessor::RegisterCar(Drivetrain& car, CarDriver driver) {
    // Registering a car twice would step it twice, so the second call is ignored.
    if (std::any_of(allCars.begin(), allCars.end(), [&](const auto& c) { return c->drivetrain == &car; }))
        return;
    // Decided once, at registration: switching PlayerAsync or BotsAsync later does not affect cars
    // already in the list. Other drivers stay on the main thread.
    const bool mayUseWorker =
        (driver == CarDriver::LocalPlayer && PlayerAsync) || (driver == CarDriver::LocalBot && BotsAsync);
    auto controller = std::make_unique<CarAsyncController>();
    controller->Initialize(car, mayUseWorker);
    allCars.push_back(std::move(controller));
}

void CarAsyncProcessor::RemoveCar(Drivetrain& car) {
    const auto found =
        std::find_if(allCars.begin(), allCars.end(), [&](const auto& c) { return c->drivetrain == &car; });
    if (found == allCars.end())
        return;
    (*found)->Dispose();
    allCars.erase(found);
}

void CarAsyncProcessor::PerformUpdate() {
    // An empty push curve is filled from the match's rules (which also set it when they are made); without rules,
    // or with an empty curve of theirs, a falling default.
    if (Drivetrain::accelerationDistribution.Evaluate(0.5f) < std::numeric_limits<float>::min()) {
        const engine::Ref<GameRulesManager> rules = GameRulesManager::Instance();
        if (rules && rules->accelerationDistributionCurve.Evaluate(0.5f) >= std::numeric_limits<float>::min())
            Drivetrain::accelerationDistribution = rules->accelerationDistributionCurve;
        else
            Drivetrain::accelerationDistribution =
                engine::Curve({{0, 1, 0, -0.8f}, {0.5f, 0.6f, -0.8f, -0.8f}, {1, 0.2f, -0.8f, 0}});
    }
    // With time stopped no car is stepped. The curve above is filled in even then.
    if (engine::Time::Scale() < std::numeric_limits<float>::min())
        return;
    // The fast cars are copied and posted first, so that the worker calculates them while the main thread steps the
    // others; their forces are joined and applied in this same step. Forces that lag a step behind the state they
    // were worked out from make a fast car weave from side to side, several times a second.
    for (auto& controller : allCars) {
        controller->UpdateProcessingParameters();
        // Fixed once per step, so that the loops below agree on which path a car takes even though
        // forces are applied in between.
        controller->perfAsync = controller->performProcessing && controller->PerformAsync();
    }
    for (auto& controller : allCars)
        if (controller->perfAsync) {
            // The inputs are copied before the request is posted, since the worker calculates from
            // them.
            controller->InitValues();
            controller->InitAsyncOperation();
        }
    for (auto& controller : allCars)
        if (controller->performProcessing && !controller->perfAsync)
            controller->ApplyForces();
    for (auto& controller : allCars)
        if (controller->perfAsync)
            controller->ApplyForces();
}

void CarAsyncProcessor::Describe(engine::TypeBuilder<CarAsyncProcessor>& type) {
    type.Base<engine::Component>();
    type.Attribute(engine::ExecutionPriority{-1000});
    type.Field("PlayerAsync", &CarAsyncProcessor::PlayerAsync);
    type.Field("BotsAsync", &CarAsyncProcessor::BotsAsync);
    type.Field("MinAsyncVelo", &CarAsyncProcessor::MinAsyncVelo);
}

} // namespace holdvane
