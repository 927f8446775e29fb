// The frames between the engine and its analysis worker.

#include "ngspice/workerProtocol.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Builds one buffer holding a Console, a Points and a Done frame in that order. Each begin opens a
// frame and its end closes it, and the writer's buffer holds every closed frame back to back.
std::string three_frames()
{
    FrameWriter writer;
    writer.begin(FrameKind::Console);
    writer.u8(1);
    // With the u8 before it, the Console payload becomes the single byte 1 followed by the raw
    // text, which expect_three_frames compares as "\x01line\n".
    writer.bytes("line\n", 5);
    writer.end();
    writer.begin(FrameKind::Points);
    writer.u32(7);
    writer.u8(4);
    writer.u32(1);
    writer.f64(1e-6);
    writer.f64(-2.5);
    writer.end();
    writer.begin(FrameKind::Done);
    writer.u8(1);
    writer.end();
    return writer.buffer();
}

void expect_three_frames(const std::vector<Frame>& frames)
{
    // Asserting the count first keeps the indexing below inside the vector.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].kind, FrameKind::Console);
    EXPECT_EQ(frames[0].payload, std::string("\x01line\n"));
    EXPECT_EQ(frames[1].kind, FrameKind::Points);
    // The payload is read back field by field, in the order and with the widths the writer used.
    PayloadReader points(frames[1].payload);
    EXPECT_EQ(points.u32(), 7u);
    EXPECT_EQ(points.u8(), 4);
    EXPECT_EQ(points.u32(), 1u);
    EXPECT_EQ(points.f64(), 1e-6);
    EXPECT_EQ(points.f64(), -2.5);
    // No bytes left over and no failed read show that the writer put exactly these five fields and
    // nothing more.
    EXPECT_TRUE(points.rest().empty());
    EXPECT_FALSE(points.failed());
    EXPECT_EQ(frames[2].kind, FrameKind::Done);
}

TEST(Frames, ArriveWholeWhateverPiecesTheBytesComeIn)
{
    const std::string bytes = three_frames();
    // A fixed seed splits the stream the same way on every run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        // The argument is the largest payload the reader accepts; the reader built with 99 further
        // down refuses a 100-byte payload.
        FrameReader reader(1 << 20);
        std::vector<Frame> frames;
        std::size_t at = 0;
        while (at < bytes.size()) {
            // Pieces of 1 to 9 bytes, splitting headers and numbers.
            const std::size_t piece = std::min<std::size_t>(1 + random() % 9, bytes.size() - at);
            reader.feed(bytes.data() + at, piece);
            at += piece;
            // One feed can complete more than one frame, so every ready frame is drained before
            // the next piece goes in.
            while (std::optional<Frame> frame = reader.next())
                frames.push_back(*frame);
        }
        expect_three_frames(frames);
        EXPECT_EQ(reader.pendingBytes(), 0u);
    }
}

TEST(Frames, AStreamThatStopsMidFrameLeavesItPending)
{
    // A worker that dies while writing: the reader holds the part and never
    // makes a frame of it.
    const std::string bytes = three_frames();
    // Every cut from 1 to one byte short of the end leaves the last frame lacking at least one
    // byte, so fewer than three frames can come out.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        FrameReader reader(1 << 20);
        reader.feed(bytes.data(), cut);
        std::size_t complete = 0;
        std::size_t framed = 0;
        while (std::optional<Frame> frame = reader.next()) {
            ++complete;
            framed += frame_header_size + frame->payload.size();
        }
        EXPECT_LT(complete, 3u);
        // A stream that simply stops is not invalid, unlike an oversized or unknown frame.
        EXPECT_FALSE(reader.invalid());
        // Every byte is in a whole frame or still waiting for the rest.
        EXPECT_EQ(framed + reader.pendingBytes(), cut);
    }
}

TEST(Frames, OversizedOrUnknownFramesMakeTheStreamInvalid)
{
    FrameWriter big;
    big.begin(FrameKind::Console);
    big.bytes(std::string(100, 'x').data(), 100);
    big.end();
    FrameReader small(99);
    small.feed(big.buffer().data(), big.buffer().size());
    EXPECT_FALSE(small.next());
    EXPECT_TRUE(small.invalid());

    // These buffers differ only in their last byte, so the kind alone makes the reader produce no
    // frame and mark the stream invalid.
    for (uint8_t kind : {0, 6, 255}) {
        std::string bytes(4, '\0');
        bytes.push_back(static_cast<char>(kind));
        FrameReader reader(1 << 20);
        reader.feed(bytes.data(), bytes.size());
        EXPECT_FALSE(reader.next());
        EXPECT_TRUE(reader.invalid()) << int(kind);
    }
}

TEST(Frames, ReadingPastThePayloadFails)
{
    FrameWriter writer;
    writer.begin(FrameKind::Filed);
    writer.text("abc");
    writer.end();
    FrameReader reader(1 << 20);
    reader.feed(writer.buffer().data(), writer.buffer().size());
    const std::optional<Frame> frame = reader.next();
    ASSERT_TRUE(frame);
    PayloadReader payload(frame->payload);
    EXPECT_EQ(payload.text(), "abc");
    EXPECT_FALSE(payload.failed());
    // Nothing follows "abc", so reading four more bytes sets the failed flag.
    payload.u32();
    EXPECT_TRUE(payload.failed());

    // A text whose length runs past the end.
    const std::string lying(
        "\xff\x00\x00\x00"
        "ab",
        6);
    PayloadReader short_text(lying);
    EXPECT_TRUE(short_text.text().empty());
    EXPECT_TRUE(short_text.failed());
}

// The request as the engine writes it is the request the worker reads: every
// probe's type, levels and name, and the netlist, byte for byte.
TEST(Request, ReadsBackWhatWasWritten)
{
    WaveProbe digital;
    // The name is built with an explicit length so that it holds a NUL byte, which must come back
    // intact; the netlist also carries a \xff byte.
    digital.name = std::string("V(a\0b)", 6);
    digital.type = 1;
    digital.highLevel = 3.5;
    digital.lowLevel = -1.25;
    WaveProbe ammeter;
    ammeter.name = "xAM1";
    const std::string netlist = "rc\nV1 1 0 DC 5\n\xff\n.end\n";
    const std::string bytes = encode_request(netlist, {digital, ammeter});

    FrameReader reader(1 << 20);
    reader.feed(bytes.data(), bytes.size());
    const std::optional<Frame> frame = reader.next();
    ASSERT_TRUE(frame);
    std::vector<WaveProbe> probes;
    std::string text;
    ASSERT_TRUE(decode_request(*frame, probes, text));
    EXPECT_EQ(text, netlist);
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0].name, digital.name);
    EXPECT_EQ(probes[0].type, 1);
    EXPECT_EQ(probes[0].highLevel, 3.5);
    EXPECT_EQ(probes[0].lowLevel, -1.25);
    EXPECT_EQ(probes[1].name, "xAM1");
    // The ammeter's type was never set and reads back as 0.
    EXPECT_EQ(probes[1].type, 0);

    // Cut short, or a frame of another kind: no request.
    Frame cut = *frame;
    // Dropping even the last payload byte makes decode_request refuse the frame.
    cut.payload.pop_back();
    EXPECT_FALSE(decode_request(cut, probes, text));
    Frame other = *frame;
    other.kind = FrameKind::Console;
    EXPECT_FALSE(decode_request(other, probes, text));
}

}  // namespace
