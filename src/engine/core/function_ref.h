#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature>
class FunctionRef;

/// A callable passed down the stack without copying it. It must not be kept after the call that received it.
template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
public:
    template <class Callable, class = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, FunctionRef> &&
                                                       std::is_invocable_r_v<Result, Callable&, Args...>>>
    FunctionRef(Callable&& callable)
        : target(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call([](void* erased, Args... arguments) {
              auto& typed = *static_cast<std::remove_reference_t<Callable>*>(erased);
              return static_cast<Result>(typed(std::forward<Args>(arguments)...));
          }) {}

    Result operator()(Args... arguments) const { return call(target, std::forward<Args>(arguments)...); }

private:
    void* target;
    Result (*call)(void*, Args...);
};

} // namespace engine
