/*
 * Builds and parses the length-prefixed frames that pass between the engine and its worker.
 * FrameWriter reserves a four-byte length, writes the kind byte, appends fields in the machine's
 * byte order, then patches the length in end(). FrameReader gathers raw pipe bytes and hands out
 * whole frames, checking length and kind once a header is in. PayloadReader walks one payload with
 * a failure flag that stays set, and encode_request and decode_request use these to carry the
 * probe table and the netlist.
 */
#include "ngspice/workerProtocol.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

void FrameWriter::begin(FrameKind kind)
{
    // frameStart_ is overwritten here, so only one frame can be open at a time: end() patches
    // whichever frame was begun last.
    frameStart_ = buffer_.size();
    buffer_.append(sizeof(uint32_t), '\0');
    u8(static_cast<uint8_t>(kind));
}

void FrameWriter::u8(uint8_t value)
{
    buffer_.push_back(static_cast<char>(value));
}

void FrameWriter::u32(uint32_t value)
{
    bytes(&value, sizeof value);
}

void FrameWriter::i32(int32_t value)
{
    bytes(&value, sizeof value);
}

void FrameWriter::f64(double value)
{
    bytes(&value, sizeof value);
}

void FrameWriter::bytes(const void* data, std::size_t size)
{
    buffer_.append(static_cast<const char*>(data), size);
}

void FrameWriter::text(std::string_view value)
{
    u32(static_cast<uint32_t>(value.size()));
    bytes(value.data(), value.size());
}

void FrameWriter::end()
{
    // The length excludes the five-byte header: a Done frame grows the buffer by 4+1+1 = 6 bytes,
    // so 6-5 = 1 is stored.
    const auto length = static_cast<uint32_t>(buffer_.size() - frameStart_ - frame_header_size);
    std::memcpy(&buffer_[frameStart_], &length, sizeof length);
}

void FrameReader::feed(const char* data, std::size_t size)
{
    // Drop what was consumed before the buffer grows again.
    if (consumed_ > 0 && consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    } else if (consumed_ > (1u << 20) && consumed_ > buffer_.size() / 2) {
        // Shifting happens only once more than 1 MiB, and over half the buffer, has been consumed,
        // so small frames do not move the remaining bytes on every feed.
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(data, size);
}

std::optional<Frame> FrameReader::next()
{
    // Length and kind are checked as soon as five bytes are present, so an oversized or unknown
    // frame is refused before its payload is awaited; invalid_ stays set.
    if (invalid_ || pendingBytes() < frame_header_size)
        return std::nullopt;
    uint32_t length = 0;
    std::memcpy(&length, buffer_.data() + consumed_, sizeof length);
    const auto kind = static_cast<uint8_t>(buffer_[consumed_ + sizeof length]);
    if (length > maxPayload_ || kind < static_cast<uint8_t>(FrameKind::Request)
        || kind > static_cast<uint8_t>(FrameKind::Done)) {
        invalid_ = true;
        return std::nullopt;
    }
    // An incomplete frame leaves consumed_ unchanged, so the next call after more bytes are fed
    // reads the same header again.
    if (pendingBytes() < frame_header_size + length)
        return std::nullopt;
    Frame frame{static_cast<FrameKind>(kind), buffer_.substr(consumed_ + frame_header_size, length)};
    consumed_ += frame_header_size + length;
    return frame;
}

template <typename T>
T PayloadReader::number()
{
    T value{};
    const std::string_view raw = bytes(sizeof(T));
    // After a failure the value stays zero-initialised.
    if (!failed_)
        std::memcpy(&value, raw.data(), sizeof(T));
    return value;
}

uint8_t PayloadReader::u8()
{
    return number<uint8_t>();
}

uint32_t PayloadReader::u32()
{
    return number<uint32_t>();
}

int32_t PayloadReader::i32()
{
    return number<int32_t>();
}

double PayloadReader::f64()
{
    return number<double>();
}

std::string_view PayloadReader::text()
{
    // If the length read fails, bytes() sees failed_ and returns an empty view.
    const uint32_t size = u32();
    return bytes(size);
}

std::string_view PayloadReader::bytes(std::size_t size)
{
    // Comparing against the bytes left, rather than adding at_ and size, cannot overflow even for
    // a length near 4 GiB.
    if (failed_ || data_.size() - at_ < size) {
        failed_ = true;
        return {};
    }
    const std::string_view piece = data_.substr(at_, size);
    at_ += size;
    return piece;
}

std::string_view PayloadReader::rest()
{
    return bytes(data_.size() - at_);
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // A partial write advances the pointer: of 10000 bytes, if 4096 go out, the loop continues
        // with the other 5904.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string encode_request(const std::string& netlist, const std::vector<WaveProbe>& probes)
{
    FrameWriter writer;
    writer.begin(FrameKind::Request);
    writer.u32(static_cast<uint32_t>(probes.size()));
    for (const WaveProbe& probe : probes) {
        writer.i32(probe.type);
        writer.f64(probe.highLevel);
        writer.f64(probe.lowLevel);
        writer.text(probe.name);
    }
    writer.text(netlist);
    writer.end();
    return std::move(writer.buffer());
}

bool decode_request(const Frame& frame, std::vector<WaveProbe>& probes, std::string& netlist)
{
    if (frame.kind != FrameKind::Request)
        return false;
    PayloadReader payload(frame.payload);
    const uint32_t count = payload.u32();
    // Stopping at the first failure keeps a bogus huge count from looping once the payload runs
    // out; probes are appended, not replaced.
    for (uint32_t i = 0; i < count && !payload.failed(); ++i) {
        WaveProbe probe;
        probe.type = payload.i32();
        probe.highLevel = payload.f64();
        probe.lowLevel = payload.f64();
        probe.name = std::string(payload.text());
        probes.push_back(std::move(probe));
    }
    netlist = std::string(payload.text());
    return !payload.failed();
}
