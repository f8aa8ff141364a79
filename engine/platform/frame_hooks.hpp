#pragma once

namespace engine {

// Adds the per-frame calls of the HTTP client, the SDK stand-ins and the main-thread queue as one
// BeginFrame hook of the running engine (see README.md for their order). Call once per engine, at boot.
void installPlatformFrameHooks();

}  // namespace engine
