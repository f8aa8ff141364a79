#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "data/packed_records.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/crypto/crypto_result.hpp"

// Client of the maker's web API. Requests wait in a queue kept in the local-only state ("/lod")
// and go out one at a time from a worker that checks every 5 s of real time, so a report made
// offline or cut off by quitting is sent on a later run. Bodies are JSON, AES-256-CBC enciphered
// with the API key of the build settings and carried as Base64.
// Where the request queue lives. The bodies are the default: the player store's local-only data
// ("/lod"), marked dirty through the store, or a copy of the client's own while there is no store (lost
// at exit, like anything unsaved). Tests install their own (Upward<WebApiQueueStore>::Install).
class WebApiQueueStore {
public:
    virtual ~WebApiQueueStore() = default;
    virtual PackedLocalOnlyData& Data();
    virtual void MarkDirty();
};

class NetworkHelper : public engine::Component {
public:
    using CompleteAction = std::function<void(const std::string&)>;

    static constexpr const char* APIROOT = "/api3/";
    static constexpr const char* API_LevelSet = "LevelSet_vusk";
    static constexpr const char* kContentType = "application/jsonoskea";
    // Handed to callbacks when no usable answer came: the request stays queued.
    static constexpr const char* kError = "error";
    static constexpr float kQueueCheckSeconds = 5.0f;


    // The API base, "http://host:port" with no trailing slash, from the build settings.
    static std::string APIURI();

    // The one the game made (src/game), or none: it never makes itself.
    static NetworkHelper* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static NetworkHelper* Create();
    // Only makes sure the client and its worker exist.
    void Init() {}

    // Appends to the queue's tail and marks the local-only data dirty (written at the end of the frame).
    static void RequestAddQueue(const std::string& url, const std::string& method,
                                const std::string& bodyJsonString, CompleteAction onComplete);
    // One request at once, outside the queue; "error" at once when the network is not reachable.
    static void Request(const std::string& url, const std::string& method, const std::string& bodyJsonString,
                        CompleteAction onComplete);
    // One exchange with the full URL; onComplete gets the deciphered answer, or "error" after a
    // network failure, a 5xx status or an answer that does not decipher.
    engine::Routine RequestInternal(std::string url, std::string method, std::string bodyJsonString,
                                    CompleteAction onComplete);

    // Base64 of AES-256-CBC (PKCS7, zero IV) of the text's bytes; key = the 32 bytes of the key text.
    static engine::CryptoResult AES_encrypt(std::string_view input, std::string_view key);
    static engine::CryptoResult AES_decrypt(std::string_view input, std::string_view key);

    static bool IsInternetConnection();

    // 20 s in the game; tests shorten it to see a hung server without waiting that long.
    static void SetRequestTimeoutForTests(double seconds);
    bool isSendingRequestQueue() const { return _isSendingRequestQueueState; }

    void awake() override;
    void start() override;

private:
    engine::Routine QueueWorker();
    void CheckQueue();

    bool _isSendingRequestQueueState = false;
};
