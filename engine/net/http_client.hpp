#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

inline constexpr std::size_t kDefaultMaxResponseBytes = 16u * 1024u * 1024u;

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;             // sent with POST
    double timeoutSeconds = 0.0;  // whole exchange; 0 waits as long as it takes
    // When set, the answer's body streams into a temporary beside this path, renamed onto it
    // only for a complete 2xx answer; otherwise the temporary is deleted and no file appears.
    std::filesystem::path downloadTo;
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
};

// Why no answer came. Everything but None is a failure without an HTTP status.
enum class HttpFailure {
    None,
    NoAnswer,     // name lookup failed, nothing came back, or another transport error
    Timeout,      // the request's time-out ran out
    Refused,      // nobody listening
    Interrupted,  // the connection closed before the whole body arrived
    TooLarge,     // the answer went past maxResponseBytes
    Rejected,     // not sent: bad URL, scheme other than http/https, bad method or header
    FileError,    // the download file could not be written or renamed
};
const char* toString(HttpFailure f);

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    long status = 0;    // HTTP status when an answer came
    std::string body;   // the answer's body (empty for downloads)
    std::string error;  // what went wrong, for the log

    bool answered() const { return failure == HttpFailure::None; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Asynchronous HTTP over libcurl's multi interface. Nothing runs in the background: the frame
// calls poll() once, which moves every transfer on and runs the callbacks of those that ended,
// all on the main thread. A callback may start new requests.
class HttpClient {
public:
    using RequestId = std::uint64_t;

    HttpClient();
    ~HttpClient();  // drops unfinished requests without calling back; their temporaries are removed
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static HttpClient& shared();

    // The callback always runs exactly once, in a later poll(), unless the request is cancelled.
    RequestId send(HttpRequest request, HttpCallback callback);
    void cancel(RequestId id);
    void poll();
    std::size_t pending() const;
    // Requests that failed without an answer since the last answered one (the log names only the first).
    std::size_t failureStreak() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
