#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ngspice/WaveProbe.h"

// The messages between the engine and its analysis worker process, over two
// pipes. Each message is a frame: its payload length (32 bits), its kind (one
// byte), then the payload. Both ends run on one machine, so numbers travel
// in the machine's own byte order.
//
// Engine to worker: one Request (the probes and the netlist).
// Worker to engine, in order: Console lines, Filed error and warning texts
// and Points as the run produces them, then Done. A worker that ends
// without Done has failed.

enum class FrameKind : uint8_t {
    Request = 1,  // u32 probe count, per probe: i32 type, f64 high, f64 low, text name; then text netlist
    Console = 2,  // u8 stream (1 standard output, 2 standard error), then the bytes written
    Filed = 3,    // u8 1 error / 0 warning, then the text
    Points = 4,   // u32 probe index, u8 list, u32 count, count x (f64 x, f64 y)
    Done = 5,     // u8 1 when ngspice took the circuit
};

// The point lists of a probe as Points frames number them: the DATATYPE
// numbers, and digitalData after them.
inline constexpr uint8_t digital_list = 4;
inline constexpr std::size_t point_list_count = 5;

inline constexpr std::size_t frame_header_size = 5;

// The worker's descriptors: the Request arrives on its standard input, its
// frames leave on descriptor 3.
inline constexpr int worker_request_fd = 0;
inline constexpr int worker_reply_fd = 3;

struct Frame
{
    FrameKind kind;
    std::string payload;
};

// Appends frames to a byte buffer.
class FrameWriter
{
public:
    void begin(FrameKind kind);
    void u8(uint8_t value);
    void u32(uint32_t value);
    void i32(int32_t value);
    void f64(double value);
    void bytes(const void* data, std::size_t size);
    // A 32-bit length, then the bytes.
    void text(std::string_view value);
    // Completes the frame begun last (writes its length).
    void end();

    std::string& buffer() { return buffer_; }
    void clear() { buffer_.clear(); }

private:
    std::string buffer_;
    std::size_t frameStart_ = 0;
};

// Cuts a byte stream into frames, whatever pieces it arrives in. A frame
// longer than the limit, or of an unknown kind, makes the stream invalid.
class FrameReader
{
public:
    explicit FrameReader(std::size_t maxPayload) : maxPayload_(maxPayload) {}

    void feed(const char* data, std::size_t size);
    // The next complete frame, if there is one.
    std::optional<Frame> next();
    bool invalid() const { return invalid_; }
    // Bytes of an incomplete frame (nonzero when the stream ended mid-frame).
    std::size_t pendingBytes() const { return buffer_.size() - consumed_; }

private:
    std::string buffer_;
    std::size_t consumed_ = 0;
    std::size_t maxPayload_;
    bool invalid_ = false;
};

// Reads a payload front to back. Reading past its end sets failed().
class PayloadReader
{
public:
    explicit PayloadReader(std::string_view payload) : data_(payload) {}

    uint8_t u8();
    uint32_t u32();
    int32_t i32();
    double f64();
    std::string_view text();
    // The next `size` bytes.
    std::string_view bytes(std::size_t size);
    std::string_view rest();
    bool failed() const { return failed_; }

private:
    template <typename T>
    T number();

    std::string_view data_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// Writes all of `size` bytes to a file descriptor, retrying after signals.
// False when the descriptor refuses them (the other end has gone).
bool write_all(int fd, const char* data, std::size_t size);

// The Request frame of a run: the probes (type, levels and name; no points)
// and the netlist.
std::string encode_request(const std::string& netlist, const std::vector<WaveProbe>& probes);
// Reads a Request frame into `probes` and `netlist`; false when the frame is
// of another kind or its payload is cut short.
bool decode_request(const Frame& frame, std::vector<WaveProbe>& probes, std::string& netlist);
