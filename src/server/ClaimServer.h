#pragma once
// The claim endpoint: a minimal HTTP/1.1 server through which a host claims
// this engine process. The first claim is granted; a second one is refused
// and ends the process. Every other request is answered "not found".

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

constexpr unsigned short kClaimPort = 17965;

// The first three white-space separated words of a request head.
struct ClaimRequest
{
    std::string method;
    std::string target;
    std::string version;
};

ClaimRequest parse_request_head(std::string_view head);

// A GET (exactly) whose target contains "/eda_simulation_server?type=test".
bool is_claim(const ClaimRequest& request);

// The three replies, byte for byte.
std::string claim_granted_response();
std::string claim_refused_response();
std::string not_found_response();

class ClaimServer
{
public:
    // Bounds on one connection, so that a silent or endless client cannot
    // hold resources for long: the head (up to its empty line) must arrive,
    // and the answer be taken, within `timeout`, and the head must fit in
    // `maxRequestBytes`. Each connection has bounds of its own.
    struct Limits
    {
        std::size_t maxRequestBytes = 8192;
        std::chrono::milliseconds timeout{5000};
    };

    // `onSecondClaim` runs once the refusal of a second claim has been
    // written; the engine ends the process there.
    explicit ClaimServer(std::function<void()> onSecondClaim);
    ClaimServer(std::function<void()> onSecondClaim, Limits limits);
    ~ClaimServer();

    ClaimServer(const ClaimServer&) = delete;
    ClaimServer& operator=(const ClaimServer&) = delete;

    // Opens the listening socket (address reuse on). On failure logs
    // "HTTP Server Exception: " and the reason, and returns false.
    bool open(const std::string& address, unsigned short port);

    // The port the socket is bound to (useful after opening port 0).
    unsigned short port() const;

    // Serves until stop() is called. Connections are served side by side,
    // so a good claim is answered at once whatever other clients do. A
    // failed accept is logged as an "HTTP Server Exception: " (at most once
    // a second) and the endpoint accepts again a little later: it listens
    // for as long as it runs.
    void serve();

    // Makes serve() return; callable from any thread.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Body of the claim thread: serves 127.0.0.1:17965 for the rest of the
// process; a second claim ends the process with status 0. `opened`, when
// given, is called once the endpoint listens (or has failed to), so the
// engine can announce itself only when a claim can reach it.
void run_claim_server(const std::function<void()>& opened = {});
