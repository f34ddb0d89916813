#pragma once

#include "engine/scene/component.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
class Rigidbody;
}

namespace holdvane {

class CarDriftHelper;
class CarDynamics;
class Drivetrain;
class Wheel;

/// Who drives a car, which decides whether its calculation may leave the main thread.
enum class CarDriver { LocalPlayer, LocalBot, Remote };

/// One car's calculation as a job for the fixed-step worker. The main thread requests it after copying the step's
/// inputs and joins it before applying its forces; whichever thread claims a request first runs it, so the two
/// never run one car at once and the main thread never waits on a worker that has not started.
class AsyncCarUpdateOperation {
public:
    /// The drivetrain, the body, then each wheel in axle order.
    void Calculate();
    /// Asks for one calculation.
    void Request();
    /// On the worker: runs a pending request. False once the operation is to stop.
    bool PerformOnWorker();
    /// On the main thread: runs a request that no worker took yet, or waits for the one running.
    void Join();
    void Kill() { kill = true; }
    bool Killed() const { return kill; }

    Drivetrain* drivetrain = nullptr;
    CarDynamics* dynamics = nullptr;
    std::vector<Wheel*> wheels;

private:
    enum State { Idle, Requested, Running };
    void Run();

    std::atomic<int> state{Idle};
    std::atomic<bool> kill{false};
    std::mutex mutex;
    std::condition_variable finished;
};

/// Steps one registered car: on the main thread inside the step, or, while it is fast and local, on the worker beside
/// the main thread's own cars, joined and applied within the same step.
class CarAsyncController {
public:
    void Initialize(Drivetrain& drivetrain, bool mayUseWorker);
    void UpdateProcessingParameters();
    void ApplyForces();
    void InitValues();
    void InitAsyncOperation();
    /// The worker path is taken this step.
    bool PerformAsync() const;
    /// Ends the worker routine and waits for a running calculation.
    void Dispose();
    /// The drift aid's step, while it is switched on.
    void StepDriftHelper();

    engine::Ref<Drivetrain> car;
    engine::Rigidbody* rigidbody = nullptr;
    Drivetrain* drivetrain = nullptr;
    CarDynamics* dynamics = nullptr;
    engine::Ref<CarDriftHelper> driftHelper;
    std::vector<Wheel*> wheels;
    bool isAsync = false;
    bool performProcessing = false;
    bool perfAsync = false;
    std::shared_ptr<AsyncCarUpdateOperation> asyncOperation;
};

/// Steps every simulated car once per physics step; the ground-contact casts call it right after handing the wheels
/// their contacts. One lives in a match scene. A calculation on the worker overlaps the stepping of the slow cars and
/// is joined before the step's simulation, so that sound, views and HUD always read whole values.
class CarAsyncProcessor : public engine::Component {
public:
    static CarAsyncProcessor* Instance() { return instance.Get(); }
    static bool Exists() { return static_cast<bool>(instance); }

    /// Ignored for a car that is registered already.
    void RegisterCar(Drivetrain& car, CarDriver driver);
    void RemoveCar(Drivetrain& car);
    void PerformUpdate();
    int CarCount() const { return static_cast<int>(allCars.size()); }

    bool PlayerAsync = true;
    bool BotsAsync = true;
    float MinAsyncVelo = 7; ///< m/s above which the worker path is used

    static void Describe(engine::TypeBuilder<CarAsyncProcessor>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    /// Joins the calculations posted in this frame's steps before any frame callback reads the cars.
    void OnFrame() override;

private:
    std::vector<std::unique_ptr<CarAsyncController>> allCars;
    static inline engine::Ref<CarAsyncProcessor> instance;
};

} // namespace holdvane
