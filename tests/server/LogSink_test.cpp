/*
 * Tests LogSink, the stream buffer that takes console output and writes it to a file descriptor in
 * whole lines. While CapturedConsole lives, std::cout and std::cerr share one sink, and both are
 * restored afterwards. The tests check that concurrent writers never split or merge lines and that
 * an unfinished line waits. They also check that opening a log file truncates it, or fails with
 * null.
 */
#include "server/LogSink.h"

#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "serverTestSupport.h"
#include "support/EngineProcess.h"

namespace {

// Splits on newlines; a final newline adds no empty line at the end.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(Server, LinesFromManyThreadsStayWhole)
{
    // Each thread writes its lines in small pieces through both streams, as
    // library code does with operator<<; in the file every line must come
    // out in one piece.
    constexpr int kThreads = 8, kLines = 400;
    std::string log;
    {
        CapturedConsole console;
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([t] {
                // Odd threads write to std::cout and even ones to std::cerr, both routed to the
                // same sink.
                std::ostream& out = (t % 2) ? std::cout : std::cerr;
                for (int i = 0; i < kLines; ++i)
                    out << "thread " << t << " line " << i << " end" << std::endl;
            });
        }
        for (auto& w : writers)
            w.join();
        log = console.text();
    }
    const std::vector<std::string> lines = lines_of(log);
    // 8 threads × 400 lines = 3200 lines; with no duplicates among them, every line arrived whole
    // and exactly once.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::string> distinct(lines.begin(), lines.end());
    EXPECT_EQ(distinct.size(), lines.size());
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            EXPECT_EQ(distinct.count("thread " + std::to_string(t) + " line " + std::to_string(i) + " end"), 1u);
        }
    }
}

TEST(Server, SeveralLinesInOneWriteStayTogether)
{
    std::string log;
    {
        CapturedConsole console;
        std::thread other([] {
            for (int i = 0; i < 2000; ++i)
                std::cerr << "noise" << std::endl;
        });
        for (int i = 0; i < 200; ++i)
            std::cout << "first\nsecond\nthird " + std::to_string(i) + "\n" << std::flush;
        other.join();
        log = console.text();
    }
    const std::vector<std::string> lines = lines_of(log);
    int blocks = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "first")
            continue;
        // Guards the indexing below when a "first" line is among the last two.
        ASSERT_LT(i + 2, lines.size());
        EXPECT_EQ(lines[i + 1], "second");
        // Blocks must also keep their order: the n-th "first" is followed by "third n".
        EXPECT_EQ(lines[i + 2], "third " + std::to_string(blocks));
        ++blocks;
    }
    EXPECT_EQ(blocks, 200);
}

TEST(Server, UnfinishedLineWaitsForItsEnd)
{
    std::string path = (std::filesystem::temp_directory_path() / "tarnek-sink-XXXXXX").string();
    // mkstemp creates and opens a unique file from the XXXXXX pattern, giving the descriptor the
    // sink writes to. read reopens the file each time to see what has reached it so far.
    const int fd = ::mkstemp(path.data());
    auto read = [&] {
        std::ifstream in(path);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    {
        LogSink sink(fd);
        std::ostream out(&sink);
        out << "partial" << std::flush;
        EXPECT_EQ(read(), "");  // a flush alone does not cut a line
        out << " done\nnext" << std::flush;
        EXPECT_EQ(read(), "partial done\n");
        // finishPendingLines ends the pending text with a newline and writes it out.
        sink.finishPendingLines();
        EXPECT_EQ(read(), "partial done\nnext\n");
        out << "tail";
    }  // the destructor writes what is left
    EXPECT_EQ(read(), "partial done\nnext\ntail\n");
    std::filesystem::remove(path);
}

TEST(Server, RedirectGivesTheStreamsBack)
{
    std::streambuf* out = std::cout.rdbuf();
    std::streambuf* err = std::cerr.rdbuf();
    {
        CapturedConsole console;
        EXPECT_NE(std::cout.rdbuf(), out);
        // Both standard streams share one buffer, the sink that LogSink::console() reports.
        EXPECT_EQ(std::cout.rdbuf(), std::cerr.rdbuf());
        EXPECT_EQ(LogSink::console(), static_cast<LogSink*>(std::cout.rdbuf()));
    }
    EXPECT_EQ(std::cout.rdbuf(), out);
    EXPECT_EQ(std::cerr.rdbuf(), err);
    EXPECT_EQ(LogSink::console(), nullptr);
}

TEST(Server, OpenTruncatesAndFailsCleanly)
{
    tarnek_test::TempFolder dir;
    const std::string path = (dir.path() / "log.txt").string();
    // Old content that the opened sink must replace, not append to.
    std::ofstream(path) << "old run\n";
    {
        auto sink = LogSink::open(path);
        ASSERT_TRUE(sink);
        std::ostream(sink.get()) << "new run" << std::endl;
    }
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "new run\n");
    // Opening fails with null when the parent folder is missing or the path names a folder.
    EXPECT_EQ(LogSink::open((dir.path() / "missing" / "log.txt").string()), nullptr);
    EXPECT_EQ(LogSink::open(dir.path().string()), nullptr);  // a folder
}

}  // namespace
