#pragma once
// Choosing and announcing the WebSocket service port.

#include <optional>
#include <string>
#include <vector>

constexpr int kFirstServicePort = 51115;
constexpr int kLastServicePort = 65535;

// The loopback addresses the engine serves on: "127.0.0.1", and "::1" when
// the machine has IPv6. The host always runs on the same machine.
const std::vector<std::string>& service_addresses();

// True when a fresh TCP socket binds at `port` on every service address
// (no address reuse, no listening; the socket is closed again at once).
// Never throws.
bool is_port_available(int port);

// The first port in [first, last] for which is_port_available holds.
std::optional<int> find_service_port(int first = kFirstServicePort, int last = kLastServicePort);

// The lines that tell the host the engine is ready and where it listens,
// each ended with a line end.
std::string ready_marker(int port);
