#pragma once
#include <memory>

#include "engine/core/routine.hpp"
#include "engine/net/http_client.hpp"

// One HTTP exchange of a service's routine: sent when made; the routine waits with
//     while (!exchange.done()) co_await engine::nextFrame();
// and reads response(). A routine stopped first (its object gone) cancels the transfer.
class ServiceRequest {
public:
    explicit ServiceRequest(engine::HttpRequest req);
    bool done() const { return state_->done; }
    const engine::HttpResponse& response() const { return state_->response; }

private:
    struct State {
        bool done = false;
        engine::HttpResponse response;
    };
    std::shared_ptr<State> state_;
    engine::ReleaseGuard cancel_;
};
