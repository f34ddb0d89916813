#pragma once

#include "engine/core/task.h"
#include "engine/net/socket_address.h"

#include <stdexcept>
#include <vector>

namespace engine {

class HostNotFound : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// Finds the addresses of a host name without blocking the frame, each with `port`, IPv4 ones first. Completes at
/// the start of a later frame; fails with `HostNotFound` when the name is not known or no network answers, and is
/// cancelled within a frame of `cancellation`. Addresses in numbers are taken as they are.
Task<std::vector<SocketAddress>> LookUpHost(std::string host, std::uint16_t port = 0, Cancellation cancellation = {});

} // namespace engine
