#pragma once
// The claim endpoint: a minimal HTTP/1.1 server through which a host claims
// this engine process. The first claim is granted; a second one is refused
// and ends the process. Every other request is answered "not found".

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

constexpr unsigned short kClaimPort = 17965;

// The first three white-space separated words of a request head, and its
// Origin header.
struct ClaimRequest
{
    std::string method;
    std::string target;
    std::string version;
    // The value of the "Origin" header line (name in any case, blanks around
    // the value dropped, repeated lines joined with ", "); nothing when the
    // head has no such line.
    std::optional<std::string> origin;
};

ClaimRequest parse_request_head(std::string_view head);

// A GET (exactly) whose target contains "/eda_simulation_server?type=test".
bool is_claim(const ClaimRequest& request);

// The three replies, byte for byte.
std::string claim_granted_response();
std::string claim_refused_response();
std::string not_found_response();

// Who claimed the engine, as far as a browser tells: the origin of the web
// page whose request made the claim.
//
// The claim endpoint answers any page (its replies allow every origin), and
// a browser lets any page open a WebSocket to a loopback port. A browser
// names the page's origin in both requests, so the WebSocket serves only the
// origin that claimed the engine; a page of another origin cannot drive it.
// A handshake without an Origin header comes from a native client, not from
// a browser, and is served as ever.
//
// Taken on the claim thread, asked on the WebSocket thread.
class EngineClaim
{
public:
    // A claim from a request with `origin` (nothing when it sent no Origin
    // header). True for the first claim, which records the origin; false for
    // every later one, which changes nothing.
    bool take(std::optional<std::string> origin);

    // Whether a WebSocket handshake with `origin` may open: one without an
    // Origin header always; one with it only once the engine is claimed from
    // exactly that origin (compared as text, "null" like any other).
    bool admits(const std::optional<std::string>& origin) const;

private:
    mutable std::mutex m_mutex;  // guards both fields
    bool m_claimed = false;
    std::optional<std::string> m_origin;  // the claimer's, once m_claimed
};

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

    // Claims are taken on `claim`, which must outlive the server.
    // `onSecondClaim` runs once the refusal of a second claim has been
    // written; the engine ends the process there.
    ClaimServer(EngineClaim& claim, std::function<void()> onSecondClaim);
    ClaimServer(EngineClaim& claim, std::function<void()> onSecondClaim, Limits limits);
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
// process, taking claims on `claim`; a second claim ends the process with
// status 0. `opened`, when given, is called once the endpoint listens (or
// has failed to), so the engine can announce itself only when a claim can
// reach it.
void run_claim_server(EngineClaim& claim, const std::function<void()>& opened = {});
