#include "services/web_api/network_helper.hpp"

#include <memory>

#include "data/game_settings.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/crypto/aes_cbc.hpp"
#include "engine/crypto/base64.hpp"
#include "engine/net/http_client.hpp"
#include "engine/net/reachability.hpp"
#include "foundation/upward.hpp"
#include "services/service_request.hpp"

namespace {

// Without a server (development settings) every queue check fails: the streak is logged when it
// starts and when the server answers again, not at every try.
struct FailureStreak {
    int failures = 0;
    void failed(const std::string& why) {
        if (failures++ == 0)
            engine::logError("web api: ", why, "; requests stay queued and are retried quietly");
    }
    void answered() {
        if (failures > 0)
            engine::logInfo("web api: the server answers again after ", failures, " failed tries");
        failures = 0;
    }
};
FailureStreak& failureStreak() {
    static FailureStreak s;
    return s;
}

constexpr std::size_t kKeyLength = 32;
// Answers of the web API are small; anything larger is not one of them.
constexpr std::size_t kMaxAnswerBytes = 1u << 20;
// CBC needs an initialisation vector of one 16-byte block, and enciphering and deciphering must
// use the same one.
const std::string kZeroIv(16, '\0');

engine::Ref<NetworkHelper> s_instance;
double s_timeoutSeconds = 20.0;

PackedLocalOnlyData& localOnlyData() {
    return Upward<WebApiQueueStore>::Get().Data();
}

void markLocalOnlyDirty() {
    Upward<WebApiQueueStore>::Get().MarkDirty();
}

// Creates the missing levels on the way, so callers get a real deque even from fresh data. The
// reference points into the store's data, which can be replaced between frames; fetch it again
// after a wait instead of keeping it.
std::deque<std::optional<PackedWebAPIRequestQueueItem>>& requestQueue() {
    auto& lod = localOnlyData();
    if (!lod.TheWebAPIRequestQueue) lod.TheWebAPIRequestQueue.emplace();
    auto& q = lod.TheWebAPIRequestQueue->TheQueue;
    if (!q) q.emplace();
    return *q;
}

// The key is a secret: its problems are logged, never its value.
bool keyUsable(std::string_view key) {
    if (key.size() == kKeyLength) return true;
    engine::logError("web api: the key setting is not 32 characters; requests are held back");
    return false;
}

}  // namespace

PackedLocalOnlyData& WebApiQueueStore::Data() {
    if (!UserData::IsInstanceNull()) return UserData::Instance()->WebApiQueueRecord();
    static PackedLocalOnlyData own;
    return own;
}

void WebApiQueueStore::MarkDirty() {
    if (!UserData::IsInstanceNull()) UserData::Instance()->DirtyLocalOnlyData();
}

std::string NetworkHelper::APIURI() {
    return GameSettings::Current().webApiUrl;
}

NetworkHelper* NetworkHelper::Instance() {
    return s_instance.get();
}

NetworkHelper* NetworkHelper::Create() {
    if (auto* p = s_instance.get()) return p;
    auto* go = engine::GameObject::create("NetworkHelper");
    auto* helper = go->addComponent<NetworkHelper>();
    s_instance = helper;
    return helper;
}

void NetworkHelper::awake() {
    engine::dontDestroyOnLoad(gameObject());
    failureStreak() = {};  // a new client has failed nothing yet
}

void NetworkHelper::start() {
    engine::startRoutine(gameObject(), QueueWorker());
}

void NetworkHelper::SetRequestTimeoutForTests(double seconds) {
    s_timeoutSeconds = seconds;
}

void NetworkHelper::RequestAddQueue(const std::string& url, const std::string& method,
                                    const std::string& bodyJsonString, CompleteAction onComplete) {
    PackedWebAPIRequestQueueItem item;
    item.URL = url;
    item.Method = method;
    item.BodyJsonString = bodyJsonString;
    item.OnCompleteAction = std::move(onComplete);
    requestQueue().push_back(std::move(item));
    markLocalOnlyDirty();
}

void NetworkHelper::Request(const std::string& url, const std::string& method,
                            const std::string& bodyJsonString, CompleteAction onComplete) {
    auto* self = Instance();
    // No network, or no client made yet: the caller hears the error at once.
    if (!IsInternetConnection() || !self) {
        if (onComplete) onComplete(kError);
        return;
    }
    engine::startRoutine(self->gameObject(), self->RequestInternal(APIURI() + APIROOT + url, method,
                                                                   bodyJsonString, std::move(onComplete)));
}

engine::CryptoResult NetworkHelper::AES_encrypt(std::string_view input, std::string_view key) {
    auto sealed = engine::aes256CbcEncrypt(input, key, kZeroIv);
    if (!sealed.ok) return sealed;
    return engine::CryptoResult::success(engine::base64Encode(sealed.bytes));
}

// Undoes AES_encrypt in reverse order, Base64 first and then the cipher; a failure of either step
// is returned as it is.
engine::CryptoResult NetworkHelper::AES_decrypt(std::string_view input, std::string_view key) {
    auto raw = engine::base64Decode(input);
    if (!raw.ok) return raw;
    return engine::aes256CbcDecrypt(raw.bytes, key, kZeroIv);
}

bool NetworkHelper::IsInternetConnection() {
    return engine::networkReachable();
}

engine::Routine NetworkHelper::RequestInternal(std::string url, std::string method,
                                               std::string bodyJsonString, CompleteAction onComplete) {
    auto finish = [&onComplete](const std::string& text) {
        if (onComplete) onComplete(text);
    };
    const std::string key = GameSettings::Current().webApiKey;
    if (url.rfind("http", 0) != 0 || !keyUsable(key)) {
        if (url.rfind("http", 0) != 0) engine::logError("web api: no server address in the settings");
        finish(kError);
        co_return;
    }
    auto sealed = AES_encrypt(bodyJsonString, key);
    if (!sealed.ok) {
        engine::logError("web api: could not encipher the request: ", sealed.error);
        finish(kError);
        co_return;
    }

    engine::HttpRequest req;
    req.method = method;
    req.url = url;
    req.timeoutSeconds = s_timeoutSeconds;
    req.body = std::move(sealed.bytes);
    req.headers.emplace_back("Content-Type", kContentType);
    req.maxResponseBytes = kMaxAnswerBytes;

    ServiceRequest exchange(std::move(req));
    // Checked once a frame; a plain loop keeps no predicate alive in the routine's promise.
    while (!exchange.done())
        co_await engine::nextFrame();

    const engine::HttpResponse& res = exchange.response();
    if (!res.answered()) {
        failureStreak().failed(engine::cat(url, ": ", engine::toString(res.failure), " ", res.error));
        finish(kError);
        co_return;
    }
    co_await engine::nextFrame();
    // A server in trouble answers 5xx: that is no answer to the report, so it is kept for later.
    if (res.status >= 500) {
        failureStreak().failed(engine::cat(url, ": server error ", res.status));
        finish(kError);
        co_return;
    }
    // An answer that does not decipher is no answer either (a proxy's page, a wrong address).
    auto plain = AES_decrypt(res.body, key);
    if (!plain.ok) {
        failureStreak().failed(
            engine::cat(url, ": answer (status ", res.status, ") does not decipher: ", plain.error));
        finish(kError);
        co_return;
    }
    failureStreak().answered();
    finish(plain.bytes);
}

engine::Routine NetworkHelper::QueueWorker() {
    co_await engine::nextFrame();
    for (;;) {
        CheckQueue();
        co_await engine::waitRealSeconds(kQueueCheckSeconds);
    }
}

void NetworkHelper::CheckQueue() {
    auto& queue = requestQueue();
    // A hole read back from a damaged "/lod" cannot be sent; drop it rather than block the queue.
    while (!queue.empty() && !queue.front()) {
        engine::logError("web api: dropped an empty entry of the request queue");
        queue.pop_front();
        markLocalOnlyDirty();
    }
    // The flag stays set until onAnswer runs, so checks that fall within a slow exchange do
    // nothing: a request that takes 20 s outlasts several 5 s checks, and without the flag each
    // would send the head again.
    if (queue.empty() || _isSendingRequestQueueState || !IsInternetConnection()) return;

    _isSendingRequestQueueState = true;
    // A copy, because the queue can change or be replaced before the answer comes; onAnswer
    // compares it with the head of that time.
    const PackedWebAPIRequestQueueItem head = *queue.front();
    auto onAnswer = [this, head](const std::string& text) {
        // Cleared on failure too, otherwise one kError would stop the queue for good.
        _isSendingRequestQueueState = false;
        // Runs after every try, so while the server is down the callback can get kError many times
        // before its real answer.
        if (head.OnCompleteAction) head.OnCompleteAction(text);
        if (text == kError) return;
        auto& q = requestQueue();
        // The local-only data may have been replaced meanwhile; only the item sent is removed.
        if (!q.empty() && q.front() && q.front()->URL == head.URL && q.front()->Method == head.Method &&
            q.front()->BodyJsonString == head.BodyJsonString) {
            q.pop_front();
            markLocalOnlyDirty();
        }
    };
    // Missing fields of a stored item fall back to an empty path, POST and an empty body.
    engine::startRoutine(
        gameObject(),
        RequestInternal(APIURI() + APIROOT + head.URL.value_or(""), head.Method.value_or("POST"),
                        head.BodyJsonString.value_or(""), std::move(onAnswer)));
}
