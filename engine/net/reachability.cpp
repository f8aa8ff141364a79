/*
 * Keeps the answer in one process-wide atomic flag, so reading and setting may happen on different
 * threads.
 */
#include "engine/net/reachability.hpp"

#include <atomic>

namespace engine {
namespace {
std::atomic<bool> gReachable{true};
}

bool networkReachable() {
    return gReachable.load();
}
void setNetworkReachableForTests(bool reachable) {
    gReachable = reachable;
}

}  // namespace engine
