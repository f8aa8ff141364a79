/*
 * Runs the platform services' per-frame work from a single hook, so that their order within the
 * frame is fixed in one place.
 */
#include "engine/platform/frame_hooks.hpp"

#include "engine/core/engine.hpp"
#include "engine/net/http_client.hpp"
#include "engine/platform/ads_stand_in.hpp"
#include "engine/platform/games_service_stand_in.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/platform/note_board.hpp"
#include "engine/platform/store_stand_in.hpp"

namespace engine {

void installPlatformFrameHooks() {
    Engine::get().addHook(Phase::BeginFrame, [] {
        const double dt = Time::unscaledDeltaTime();
        HttpClient::shared().poll();
        AdsStandIn::shared().step(dt);
        StoreStandIn::shared().step();
        GamesServiceStandIn::shared().step();
        NoteBoard::shared().step(dt);
        // Drained last, so that callbacks the calls above put on the queue can run in this same
        // frame.
        MainThreadQueue::shared().drain();
    });
}

}  // namespace engine
