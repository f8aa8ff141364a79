/*
 * Swaps in a capturing sink, logs at two levels and takes the sink out again before checking,
 * because its lambda refers to a local vector.
 */
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(Log, SinkSeesEveryLevelAndJoinsArguments) {
    std::vector<std::pair<engine::LogLevel, std::string>> seen;
    engine::setLogSink([&](engine::LogLevel l, std::string_view m) { seen.emplace_back(l, std::string(m)); });
    engine::logInfo("a", 1);
    engine::logError("stage ", 3, " failed");
    engine::setLogSink(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, engine::LogLevel::Info);
    EXPECT_EQ(seen[1].second, "stage 3 failed");
}
