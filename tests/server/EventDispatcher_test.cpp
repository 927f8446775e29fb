/*
 * Tests EventDispatcher, which maps an event type to one handler and calls it with the event's
 * data and connection. A later registration for the same type replaces the earlier one. Null data
 * and a null connection are passed through, and dispatch reports whether a handler was found.
 */
#include "server/EventDispatcher.h"

#include <string>

#include <gtest/gtest.h>

#include "serverTestSupport.h"

namespace {

TEST(Server, DispatcherCallsTheFunctionOfTheType)
{
    EventDispatcher dispatcher;
    std::string called;
    dispatcher.registerHandler(
        "a", [&](const nlohmann::json& d, const std::shared_ptr<HostConnection>&) { called = "a:" + d.dump(); });
    dispatcher.registerHandler("b",
                               [&](const nlohmann::json&, const std::shared_ptr<HostConnection>&) { called = "b"; });
    dispatcher.registerHandler("a", [&](const nlohmann::json&, const std::shared_ptr<HostConnection>& c) {
        called = c ? "a2+connection" : "a2";
    });

    EXPECT_TRUE(dispatcher.dispatch("a", nlohmann::json::object(), std::make_shared<FakeConnection>()));
    EXPECT_EQ(called, "a2+connection");  // the later registration replaced the first
    EXPECT_TRUE(dispatcher.dispatch("b", nullptr, nullptr));
    EXPECT_EQ(called, "b");
}

TEST(Server, DispatcherLogsAnUnknownType)
{
    EventDispatcher dispatcher;
    dispatcher.registerHandler("a", [](const nlohmann::json&, const std::shared_ptr<HostConnection>&) {});
    // Captured only after registration, so the log holds just the dispatch's line; types match
    // case-sensitively, so "A" finds nothing.
    CapturedConsole console;
    EXPECT_FALSE(dispatcher.dispatch("A", nullptr, nullptr));
    EXPECT_EQ(console.text(), "No handler registered for event type: A\n");
}

}  // namespace
