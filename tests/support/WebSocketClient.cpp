/*
 * Implements a test-side WebSocket client over a TcpConnection. The constructor sends a fixed
 * upgrade request and keeps any bytes that follow the response header. Outgoing frames are built
 * by encodeFrame. Incoming bytes collect in m_buffer through pump, and takeFrame cuts complete
 * frames out of it, answering pings and close frames and joining fragments in m_partial.
 * receiveText, noFrameWithin and waitClosed all drain already-buffered frames before reading more,
 * so m_closed is the one flag that tells every caller the stream has ended.
 */
#include "support/WebSocketClient.h"

#include <random>
#include <stdexcept>

namespace tarnek_test {

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint8_t kContinuation = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9;

// Time left until `deadline`, clamped at zero so an expired deadline never becomes a negative
// wait; duration_cast truncates, so 0.9 ms left gives 0.
std::chrono::milliseconds left(Clock::time_point deadline)
{
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return rest.count() > 0 ? rest : std::chrono::milliseconds(0);
}

}  // namespace

WebSocketClient::WebSocketClient(unsigned short port, const std::string& host, std::chrono::milliseconds timeout,
                                 const std::optional<std::string>& origin)
    : m_tcp(host, port, timeout)
{
    // An address holding ':' is taken as an IPv6 literal and bracketed, so "::1" on port 80
    // becomes "[::1]:80" in the Host header.
    const std::string hostHeader = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string originLine = origin ? "Origin: " + *origin + "\r\n" : "";
    const std::string request = "GET / HTTP/1.1\r\nHost: " + hostHeader + ":" + std::to_string(port) +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n" +
                                originLine + "\r\n";
    if (!m_tcp.send(request))
        throw std::runtime_error("handshake: connection closed");
    const Clock::time_point deadline = Clock::now() + timeout;
    std::size_t end;
    // Reads until the blank line that ends the response header, giving up at the deadline or when
    // the peer closes first.
    while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos) {
        if (Clock::now() >= deadline || !m_tcp.receive(m_buffer, left(deadline))) {
            throw std::runtime_error("handshake: no complete answer");
        }
    }
    const std::string head = m_buffer.substr(0, end);
    // Only the header and its four-byte terminator are removed; frame bytes that came in the same
    // read stay in m_buffer for takeFrame.
    m_buffer.erase(0, end + 4);
    // rfind at position 0 is a prefix test: any status other than 101 fails, and the header goes
    // into the exception text.
    if (head.rfind("HTTP/1.1 101", 0) != 0)
        throw std::runtime_error("handshake refused: " + head);
}

std::string WebSocketClient::encodeFrame(std::uint8_t opcode, const std::string& payload, bool final)
{
    std::string frame;
    frame.push_back(static_cast<char>((final ? 0x80 : 0x00) | (opcode & 0x0f)));
    const std::uint64_t size = payload.size();
    // Length forms: 100 bytes fit the second byte (0x80|100); 300 bytes give 126 then 0x01 0x2C;
    // 70000 bytes give 127 then eight bytes, most significant first. The 0x80 bit marks every
    // client frame as masked.
    if (size < 126) {
        frame.push_back(static_cast<char>(0x80 | size));
    } else if (size <= 0xffff) {
        frame.push_back(static_cast<char>(0x80 | 126));
        for (int shift = 8; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((size >> shift) & 0xff));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((size >> shift) & 0xff));
    }
    // One generator with a fixed seed, shared by every call in the process, so the mask sequence
    // repeats from run to run.
    static std::mt19937 random(20240601u);
    char mask[4];
    for (char& byte : mask)
        byte = static_cast<char>(random() & 0xff);
    frame.append(mask, 4);
    // Byte i is XORed with mask[i % 4], so payload byte 5 uses mask[1].
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
    return frame;
}

bool WebSocketClient::sendFrame(std::uint8_t opcode, const std::string& payload, bool final)
{
    return m_tcp.send(encodeFrame(opcode, payload, final));
}

bool WebSocketClient::sendText(const std::string& payload)
{
    return sendFrame(kText, payload);
}

bool WebSocketClient::sendBinary(const std::string& payload)
{
    return sendFrame(kBinary, payload);
}

bool WebSocketClient::sendRaw(const std::string& bytes)
{
    return m_tcp.send(bytes);
}

// Returns None without touching m_buffer while a frame is incomplete; the next pump appends bytes
// and the parse starts again from the first byte.
WebSocketClient::Frame WebSocketClient::takeFrame(std::string& message)
{
    if (m_buffer.size() < 2)
        return Frame::None;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(m_buffer[i]); };
    const bool final = byte(0) & 0x80;
    const std::uint8_t opcode = byte(0) & 0x0f;
    const bool masked = byte(1) & 0x80;
    std::uint64_t size = byte(1) & 0x7f;
    std::size_t header = 2;
    // Length codes 126 and 127 mean a 2- or 8-byte big-endian length follows; for example 0x7E
    // 0x01 0x2C gives size 300 and a 4-byte header.
    if (size == 126 || size == 127) {
        const std::size_t bytes = size == 126 ? 2 : 8;
        if (m_buffer.size() < 2 + bytes)
            return Frame::None;
        size = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            size = (size << 8) | byte(2 + i);
        header += bytes;
    }
    const std::size_t maskAt = header;
    if (masked)
        header += 4;
    if (m_buffer.size() < header + size)
        return Frame::None;
    std::string payload = m_buffer.substr(header, static_cast<std::size_t>(size));
    if (masked) {
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] ^= m_buffer[maskAt + i % 4];
    }
    // The frame is removed only after it is fully present, so a partly received frame is never
    // lost.
    m_buffer.erase(0, header + static_cast<std::size_t>(size));

    switch (opcode) {
    // The reply echoes only the first two payload bytes, the status code; an empty close payload
    // gets an empty reply.
    case kClose:
        m_closed = true;
        m_tcp.send(encodeFrame(kClose, payload.substr(0, 2)));
        return Frame::Control;
    // Opcode 0xA is a pong carrying the ping's payload.
    case kPing:
        m_tcp.send(encodeFrame(0xA, payload));
        return Frame::Control;
    case kText:
    case kBinary:
    case kContinuation:
        // Text, binary and continuation all append to m_partial, so a fragmented message comes out
        // as one string once its final fragment arrives.
        m_partial += payload;
        if (!final)
            return Frame::Control;
        // swap hands the whole message over without copying; the clear then drops whatever
        // `message` held before.
        message.swap(m_partial);
        m_partial.clear();
        return Frame::Data;
    default:
        return Frame::Control;  // pong and reserved kinds
    }
}

bool WebSocketClient::pump(Clock::time_point deadline)
{
    if (m_closed)
        return false;
    // A receive that returns false means the peer closed; a time-out returns true with nothing
    // appended, so the connection stays open.
    if (!m_tcp.receive(m_buffer, left(deadline)))
        m_closed = true;
    return !m_closed;
}

std::optional<std::string> WebSocketClient::receiveText(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        std::string message;
        Frame frame;
        // Frames already buffered are handled first, so several messages from one read come back
        // on successive calls; control frames are consumed silently.
        while ((frame = takeFrame(message)) != Frame::None) {
            if (frame == Frame::Data)
                return message;
        }
        if (m_closed || Clock::now() >= deadline)
            return std::nullopt;
        if (!pump(deadline))
            return std::nullopt;
    }
}

// A close that arrives within the window makes this false even though no data came.
bool WebSocketClient::noFrameWithin(std::chrono::milliseconds window)
{
    return !receiveText(window).has_value() && !m_closed;
}

bool WebSocketClient::waitClosed(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!m_closed && Clock::now() < deadline) {
        std::string ignored;
        // Data frames are thrown away here; a close frame among them sets m_closed through
        // takeFrame.
        while (takeFrame(ignored) != Frame::None) {
        }
        if (!m_closed)
            pump(deadline);
    }
    return m_closed;
}

// m_closed is left false, so waitClosed can still see the server's answer.
void WebSocketClient::close()
{
    if (!m_closed)
        m_tcp.send(encodeFrame(kClose, std::string("\x03\xe8", 2)));
}

// Marking closed makes later receive calls return at once without touching the socket.
void WebSocketClient::drop()
{
    m_tcp.close();
    m_closed = true;
}

}  // namespace tarnek_test
