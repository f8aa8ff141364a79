/*
 * Sends on construction and shares its state with the callback, so an answer arriving after this
 * object is gone still has somewhere to go.
 */
#include "services/service_request.hpp"

ServiceRequest::ServiceRequest(engine::HttpRequest req) : state_(std::make_shared<State>()) {
    auto id = engine::HttpClient::shared().send(std::move(req), [state = state_](const engine::HttpResponse& r) {
        state->response = r;
        state->done = true;
    });
    cancel_ = engine::ReleaseGuard([state = state_, id] {
        if (!state->done) engine::HttpClient::shared().cancel(id);
    });
}
