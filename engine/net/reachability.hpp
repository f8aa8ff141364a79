#pragma once

namespace engine {

// Whether the network can be reached. On this platform there is no reliable cheap probe, so it
// answers reachable unless a test has said otherwise; a real failure shows up as a failed request.
bool networkReachable();
void setNetworkReachableForTests(bool reachable);

}  // namespace engine
