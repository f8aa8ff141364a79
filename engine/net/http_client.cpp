/*
 * Runs HTTP requests as libcurl easy handles on one multi handle that advances only inside poll().
 * send() checks a request, starts its transfer and files it by id; a request that cannot start is
 * filed too, with its failure filled in, so both kinds report through poll(). Curl hands body
 * bytes to onData, which collects them in memory or in a temporary file, and finish() turns curl's
 * result into an HttpResponse. Finished transfers leave the map before their callbacks run.
 * Nothing here locks a client's state, so its calls must not overlap across threads.
 */
#include "engine/net/http_client.hpp"

#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/core/log.hpp"

namespace engine {
namespace {

// Has to run before the first other curl call; call_once lets later clients pass straight through.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

// A line break would end a header line early and turn the rest into another header; a NUL would
// cut the text short once it is passed on as a C string.
bool cleanHeaderText(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

}  // namespace

const char* toString(HttpFailure f) {
    switch (f) {
        case HttpFailure::None:
            return "none";
        case HttpFailure::NoAnswer:
            return "no answer";
        case HttpFailure::Timeout:
            return "timeout";
        case HttpFailure::Refused:
            return "refused";
        case HttpFailure::Interrupted:
            return "interrupted";
        case HttpFailure::TooLarge:
            return "too large";
        case HttpFailure::Rejected:
            return "rejected";
        case HttpFailure::FileError:
            return "file error";
    }
    // Having no default case lets the compiler warn when a new enumerator is not handled above.
    return "?";
}

// Owns the curl handle, header list and temporary of one request. Curl keeps raw pointers to it
// from start() on, so it must stay at one address; the map and poll() move only the unique_ptr. A
// started transfer has to leave the multi handle before it is destroyed.
struct Transfer {
    HttpClient::RequestId id = 0;
    HttpRequest request;
    HttpCallback callback;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::size_t received = 0;
    bool tooLarge = false;
    bool fileFailed = false;
    std::FILE* file = nullptr;
    std::string tempPath;
    HttpResponse early;  // set for requests refused before they start
    bool started = false;

    ~Transfer() {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
        dropTemp();
    }
    // May be called repeatedly, since both members are reset. After a successful rename finish()
    // empties tempPath, so the finished download is not deleted here.
    void dropTemp() {
        if (file) std::fclose(file);
        file = nullptr;
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
        tempPath.clear();
    }
};

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    RequestId nextId = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    // Offline every request fails: one warning at the start of a run of failures, one line at its end.
    std::size_t failStreak = 0;

    // Returning fewer bytes than given makes curl end the transfer with a write error; the flags
    // tell finish() the real reason. With a limit of 10 and 8 received, a chunk of 2 is accepted
    // and a chunk of 3 aborts.
    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->received + n > t->request.maxResponseBytes) {
            t->tooLarge = true;
            return 0;  // aborts the transfer
        }
        t->received += n;
        if (t->file) {
            if (std::fwrite(data, 1, n, t->file) != n) {
                t->fileFailed = true;
                return 0;
            }
        } else {
            t->body.append(data, n);
        }
        return n;
    }

    // Empty text when the request may go out, else why not.
    static std::string check(const HttpRequest& r) {
        if (r.method != "GET" && r.method != "POST") return "method " + r.method + " is not allowed";
        if (!startsWithNoCase(r.url, "http://") && !startsWithNoCase(r.url, "https://")) {
            return "only http and https URLs are allowed";
        }
        if (!cleanHeaderText(r.url) || r.url.find(' ') != std::string::npos)
            return "bad characters in the URL";
        for (const auto& [k, v] : r.headers) {
            // A colon inside the name would shift the point where the name ends and the value
            // begins.
            if (k.empty() || k.find(':') != std::string::npos || !cleanHeaderText(k) || !cleanHeaderText(v)) {
                return "bad header " + k;
            }
        }
        if (r.timeoutSeconds < 0) return "negative timeout";
        return {};
    }

    // Returns empty text once curl has the transfer, else the reason, with early.failure set for
    // poll() to deliver. Whatever was created before a failing step stays in `t` and is released
    // by its destructor.
    std::string start(Transfer& t) {
        const HttpRequest& r = t.request;
        if (!r.downloadTo.empty()) {
            // The temporary sits in the target's folder so that the later rename stays on one file
            // system. mkstemp replaces the X's in place, hence the writable data().
            t.tempPath = r.downloadTo.string() + ".partXXXXXX";
            int fd = ::mkstemp(t.tempPath.data());
            if (fd < 0) {
                // No file was made, so the leftover pattern must not be unlinked as if it were
                // one.
                t.tempPath.clear();
                t.early.failure = HttpFailure::FileError;
                return "cannot create a download file beside " + r.downloadTo.string();
            }
            t.file = ::fdopen(fd, "wb");
            if (!t.file) {
                ::close(fd);
                t.early.failure = HttpFailure::FileError;
                return "cannot open the download file";
            }
        }
        t.easy = curl_easy_init();
        if (!t.easy) {
            t.early.failure = HttpFailure::NoAnswer;
            return "curl_easy_init failed";
        }
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        // Lets curl refuse an answer whose announced length is already too big; onData still
        // counts, because a length is not always announced.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        if (r.timeoutSeconds > 0) {
            // Curl takes 0 as no time-out, so a tiny positive value is raised to 1 ms: 0.0004 s
            // gives 0.4, which truncates to 0.
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                             std::max(1L, static_cast<long>(r.timeoutSeconds * 1000.0)));
        }
        if (r.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size must be set before COPYPOSTFIELDS, which otherwise measures the body with
            // strlen and stops at its first zero byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
        }
        // No "Expect: 100-continue" round trip before the body.
        t.headers = curl_slist_append(t.headers, "Expect:");
        for (const auto& [k, v] : r.headers) {
            // Curl sends a header without a value only when written as "Name;"; "Name:" would
            // remove the header instead.
            std::string line = v.empty() ? k + ";" : k + ": " + v;
            t.headers = curl_slist_append(t.headers, line.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            t.early.failure = HttpFailure::NoAnswer;
            return "curl_multi_add_handle failed";
        }
        t.started = true;
        return {};
    }

    // Builds the response for a transfer already taken off the multi handle. Any HTTP status, 404
    // included, counts as an answer; for a download outside 2xx the temporary is deleted and
    // failure stays None unless writing failed.
    HttpResponse finish(Transfer& t, CURLcode code) {
        HttpResponse res;
        if (t.file) {
            // Closing flushes the last buffered bytes, so a full disk may show up only here; it
            // has to happen before the rename.
            if (std::fclose(t.file) != 0) t.fileFailed = true;
            t.file = nullptr;
        }
        if (code == CURLE_OK) {
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &res.status);
            res.body = std::move(t.body);
            if (!t.tempPath.empty()) {
                if (res.status >= 200 && res.status < 300 && !t.fileFailed) {
                    if (std::rename(t.tempPath.c_str(), t.request.downloadTo.c_str()) == 0) {
                        t.tempPath.clear();
                    } else {
                        res.failure = HttpFailure::FileError;
                        res.error = "cannot rename the download into place";
                    }
                } else if (t.fileFailed) {
                    res.failure = HttpFailure::FileError;
                    res.error = "cannot write the download file";
                }
                t.dropTemp();
            }
            return res;
        }
        t.dropTemp();
        res.error = curl_easy_strerror(code);
        // Our own flags are tested first, because an abort from onData reaches this point as a
        // plain write error.
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            res.failure = HttpFailure::TooLarge;
        } else if (t.fileFailed) {
            res.failure = HttpFailure::FileError;
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            res.failure = HttpFailure::Timeout;
        } else if (code == CURLE_COULDNT_CONNECT) {
            res.failure = HttpFailure::Refused;
        } else if (code == CURLE_PARTIAL_FILE) {
            res.failure = HttpFailure::Interrupted;
        } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) {
            res.failure = HttpFailure::Rejected;
        } else {
            res.failure = HttpFailure::NoAnswer;
        }
        return res;
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    globalInit();
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& [id, t] : impl_->transfers) {
        // Handles must leave the multi handle before clear() cleans them up, and the multi handle
        // itself goes last.
        if (t->started) curl_multi_remove_handle(impl_->multi, t->easy);
    }
    impl_->transfers.clear();
    curl_multi_cleanup(impl_->multi);
}

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

// Never calls back from here, even for a refused request, so the caller has the id before any
// outcome arrives.
HttpClient::RequestId HttpClient::send(HttpRequest request, HttpCallback callback) {
    auto t = std::make_unique<Transfer>();
    t->id = impl_->nextId++;
    t->request = std::move(request);
    t->callback = std::move(callback);
    std::string problem = Impl::check(t->request);
    if (!problem.empty()) {
        t->early.failure = HttpFailure::Rejected;
    } else {
        problem = impl_->start(*t);
    }
    if (!problem.empty()) {
        t->early.error = problem;
        logError("http: ", problem);
    }
    RequestId id = t->id;
    impl_->transfers.emplace(id, std::move(t));
    return id;
}

// An unknown or already finished id is ignored. Erasing the transfer also destroys its callback
// uncalled and deletes its temporary.
void HttpClient::cancel(RequestId id) {
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) return;
    if (it->second->started) curl_multi_remove_handle(impl_->multi, it->second->easy);
    impl_->transfers.erase(it);
}

std::size_t HttpClient::pending() const {
    return impl_->transfers.size();
}

std::size_t HttpClient::failureStreak() const {
    return impl_->failStreak;
}

void HttpClient::poll() {
    std::vector<std::pair<std::unique_ptr<Transfer>, HttpResponse>> done;
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
        // These were never given to curl, so no completion message will come for them.
        if (!it->second->started) {
            HttpResponse r = it->second->early;
            done.emplace_back(std::move(it->second), std::move(r));
            it = impl_->transfers.erase(it);
        } else {
            ++it;
        }
    }
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        // Copied first, because removing the handle invalidates `msg`.
        CURLcode code = msg->data.result;
        curl_multi_remove_handle(impl_->multi, msg->easy_handle);
        auto it = impl_->transfers.find(raw->id);
        if (it == impl_->transfers.end()) continue;
        HttpResponse r = impl_->finish(*it->second, code);
        done.emplace_back(std::move(it->second), std::move(r));
        impl_->transfers.erase(it);
    }
    // Callbacks last, so one that sends or cancels does not disturb the loops above.
    for (auto& [t, r] : done) {
        // Requests refused before sending also count towards the streak. After three failures and
        // one answer, the log holds one warning and one line naming 3.
        if (!r.answered()) {
            if (impl_->failStreak++ == 0)
                logWarning("http: ", t->request.method, " failed (", toString(r.failure), "): ", r.error,
                           "; later failures are not logged until a request is answered");
        } else if (impl_->failStreak > 0) {
            logInfo("http: answered again after ", impl_->failStreak, " failed requests");
            impl_->failStreak = 0;
        }
        if (t->callback) t->callback(r);
    }
}

}  // namespace engine
