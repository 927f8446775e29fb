#pragma once
// A test fixture that starts the real engine and connects to it as the host
// of real-time runs. Tests that use it start the engine and must be SERIAL.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/EngineProcess.h"
#include "support/RealtimeHost.h"

namespace tarnek_test {

class RealtimeEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<EngineProcess>(engineOptions());
        const std::optional<int> port = engine->waitReady();
        ASSERT_TRUE(port) << engine->readStderr();
        host = std::make_unique<RealtimeHost>(static_cast<unsigned short>(*port));
    }

    // A property update and the answer it must get.
    void update(const std::string& id, const std::string& property, const std::string& value, bool applied = true)
    {
        ASSERT_TRUE(host->send(update_message(id, property, value)));
        EXPECT_EQ(host->reply(), nlohmann::json({{"updateCmpResult", applied}}))
            << id << " " << property << " " << value;
    }

    // How the engine is started; a fixture whose tests need files of their
    // own beside it runs a copy of it (copyExecutable, prepare).
    virtual EngineOptions engineOptions() const { return {}; }

    // A copy of the engine whose data folder `prepare` fills first.
    static EngineOptions preparedCopy(void (*prepare)(const std::filesystem::path& runFolder))
    {
        EngineOptions options;
        options.copyExecutable = true;
        options.prepare = prepare;
        return options;
    }

    std::unique_ptr<EngineProcess> engine;
    std::unique_ptr<RealtimeHost> host;
};

}  // namespace tarnek_test
