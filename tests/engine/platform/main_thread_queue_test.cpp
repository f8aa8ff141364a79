/*
 * Checks that functions posted to a MainThreadQueue wait there until drain is called, and then run
 * on the thread that calls it. One test floods the queue from four threads, the other lets a
 * function post itself again.
 */
#include "engine/platform/main_thread_queue.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(MainThreadQueue, WorkFromOtherThreadsRunsOnlyInDrainOnTheMainThread) {
    engine::MainThreadQueue q;
    const auto mainId = std::this_thread::get_id();
    std::vector<int> seen;
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 100; ++i) {
                // The body fills both vectors without a lock, which relies on drain running it on
                // one thread.
                q.post([&, w, i] {
                    // Worker 2's post 37 becomes 2037, so dividing by 1000 gives the worker back.
                    seen.push_back(w * 1000 + i);
                    ranOn.push_back(std::this_thread::get_id());
                });
            }
        });
    }
    for (auto& t : workers)
        t.join();
    EXPECT_TRUE(seen.empty());
    q.drain();
    ASSERT_EQ(seen.size(), 400u);
    for (auto id : ranOn)
        EXPECT_EQ(id, mainId);
    // Each worker's posts keep their order.
    for (int w = 0; w < 4; ++w) {
        int last = -1;
        for (int v : seen) {
            if (v / 1000 == w) {
                EXPECT_GT(v, last);
                last = v;
            }
        }
    }
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    engine::MainThreadQueue q;
    int runs = 0;
    // A drain that also ran work added meanwhile would never return here.
    std::function<void()> again = [&] {
        ++runs;
        q.post(again);
    };
    q.post(again);
    q.drain();
    EXPECT_EQ(runs, 1);
    q.drain();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(q.size(), 1u);
}
