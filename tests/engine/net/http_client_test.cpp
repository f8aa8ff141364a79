/*
 * Exercises HttpClient against servers on the loopback interface, so no outside network is needed.
 * A request goes in through send(), and its callback runs from a later poll() on the same thread;
 * run() wraps that loop for tests that need one response. LoopbackServer supplies well-formed and
 * deliberately bad answers, HangUpServer closes connections unanswered, and closedPort() gives an
 * address that refuses them. Download tests also look into the cache folder, since a failed or
 * cancelled transfer must leave nothing there.
 */
#include "engine/net/http_client.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"
#include "engine/net/reachability.hpp"
#include "engine/test_folders.hpp"
#include "loopback_server.hpp"

namespace fs = std::filesystem;

namespace {

// Polls like the frame does until the callback has run; gives up after a bounded wait.
std::optional<engine::HttpResponse> run(engine::HttpClient& client, engine::HttpRequest req) {
    std::optional<engine::HttpResponse> out;
    // The callback writes straight into the local variable without a lock, which works because it
    // runs inside poll() below, on this thread.
    client.send(std::move(req), [&](const engine::HttpResponse& r) { out = r; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!out && std::chrono::steady_clock::now() < deadline) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return out;
}

engine::HttpRequest get(const std::string& url, double timeout = 5.0) {
    engine::HttpRequest r;
    r.url = url;
    r.timeoutSeconds = timeout;
    return r;
}

// A port on which nobody listens: bound, then released.
int closedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system pick a free one; getsockname then tells which it
    // was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Accepts connections and closes them without a word, for as long as it lives.
class HangUpServer {
public:
    HangUpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, when the socket is already listening and port_ is set, so a client may
        // connect as soon as the constructor returns.
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // The wait ends after 20 ms at most, so that stop_ is looked at again; a plain
                // accept() would block and the destructor's join() with it.
                if (::poll(&p, 1, 20) > 0) {
                    int c = ::accept(fd_, nullptr, nullptr);
                    if (c >= 0) ::close(c);
                }
            }
        });
    }
    // The order matters: the thread is told to stop and joined before the socket is closed, so it
    // never polls a descriptor that is gone or already reused.
    ~HangUpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while the accept thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

TEST(HttpClient, AnswerWithStatusAndBody) {
    LoopbackServer server;
    engine::HttpClient client;
    auto r = run(client, get(server.url("/ok")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->answered());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "hello");
    EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpClient, PostSendsHeadersAndBody) {
    LoopbackServer server;
    engine::HttpClient client;
    engine::HttpRequest req = get(server.url("/echo"));
    req.method = "POST";
    // The server's /echo handler joins method, Content-Type, X-Test and body with bars, so one
    // comparison covers all four. The unusual content type must pass through unaltered.
    req.headers = {{"Content-Type", "application/jsonoskea"}, {"X-Test", "42"}};
    // Plus, slash and equals signs would change under form encoding, so they show that the body is
    // sent byte for byte.
    req.body = "AAAA+/==";
    auto r = run(client, req);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "POST|application/jsonoskea|42|AAAA+/==");
}

// answered() depends on a response having arrived, not on its status: a 500 keeps its status and
// body for the caller.
TEST(HttpClient, ServerErrorIsAnAnswerNotAFailure) {
    LoopbackServer server;
    engine::HttpClient client;
    auto r = run(client, get(server.url("/status500")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->answered());
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->body, "server broke");
}

TEST(HttpClient, FailureKinds) {
    LoopbackServer server;
    HangUpServer silent;
    // One way to fail per row. /hang takes about 3 s against a limit of 0.3 s, /cut delivers 100
    // of 1000 promised bytes, /big sends 5000 bytes against a cap of 1000, and /redirect-file
    // points from http to a file: address.
    struct Case {
        std::string url;
        double timeout;
        std::size_t cap;
        engine::HttpFailure expected;
    } cases[] = {
        {server.url("/hang"), 0.3, engine::kDefaultMaxResponseBytes, engine::HttpFailure::Timeout},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", 5, engine::kDefaultMaxResponseBytes,
         engine::HttpFailure::Refused},
        {server.url("/cut"), 5, engine::kDefaultMaxResponseBytes, engine::HttpFailure::Interrupted},
        {server.url("/big"), 5, 1000, engine::HttpFailure::TooLarge},
        {"http://127.0.0.1:" + std::to_string(silent.port()) + "/", 5, engine::kDefaultMaxResponseBytes,
         engine::HttpFailure::NoAnswer},
        {server.url("/redirect-file"), 5, engine::kDefaultMaxResponseBytes, engine::HttpFailure::Rejected},
    };
    engine::HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        engine::HttpRequest req = get(c.url, c.timeout);
        req.maxResponseBytes = c.cap;
        auto r = run(client, req);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->answered());
        EXPECT_EQ(r->failure, c.expected) << engine::toString(r->failure) << ": " << r->error;
        // Zero even where a status line did arrive, as with /cut or the redirect, so a caller
        // cannot mistake a failed transfer for an answer.
        EXPECT_EQ(r->status, 0);
    }
}

TEST(HttpClient, RedirectsWithinHttpAreFollowed) {
    LoopbackServer server;
    engine::HttpClient client;
    auto r = run(client, get(server.url("/redirect-ok")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "hello");
}

TEST(HttpClient, RejectsWhatMayNotBeSent) {
    engine::HttpClient client;
    engine::HttpRequest header = get("http://127.0.0.1:1/");
    // The line break inside the value would end the header early and add a Host header of the
    // caller's making. The URL itself is acceptable, so the rejection must come from the header;
    // the same goes for the method below.
    header.headers = {{"X-Evil", "a\r\nHost: elsewhere"}};
    engine::HttpRequest method = get("http://127.0.0.1:1/");
    method.method = "DELETE";
    for (const auto& req : {get("ftp://127.0.0.1/x"), get("file:///etc/passwd"), get("gopher://x/"),
                            get("http://a b/"), header, method}) {
        SCOPED_TRACE(req.url);
        bool calledAtOnce = false;
        std::optional<engine::HttpResponse> out;
        client.send(req, [&](const engine::HttpResponse& r) { out = r; });
        // Noted before poll() runs, since afterwards a callback made inside send() would look the
        // same as one made by poll().
        calledAtOnce = out.has_value();
        client.poll();
        EXPECT_FALSE(calledAtOnce);  // callbacks only ever come from poll()
        ASSERT_TRUE(out);
        EXPECT_EQ(out->failure, engine::HttpFailure::Rejected);
    }
}

TEST(HttpClient, CompleteDownloadIsRenamedIntoPlace) {
    TestFolders folders;
    LoopbackServer server;
    engine::HttpClient client;
    fs::path target = engine::cacheFolder() / "0123abcd";
    engine::HttpRequest req = get(server.url("/big"));
    req.downloadTo = target;
    auto r = run(client, req);
    ASSERT_TRUE(r && r->answered());
    // The bytes went to the file, so the response carries no body.
    EXPECT_TRUE(r->body.empty());
    EXPECT_EQ(engine::readAll(target).value(), std::string(5000, 'b'));
    // Counts the entries of the cache folder: one means that no partial file is left beside the
    // finished download.
    EXPECT_EQ(std::distance(fs::directory_iterator(engine::cacheFolder()), fs::directory_iterator()), 1);
}

TEST(HttpClient, FailedDownloadLeavesNoFile) {
    TestFolders folders;
    LoopbackServer server;
    engine::HttpClient client;
    // A body cut short, an error status and a timeout. The 500 does count as an answer, but its
    // text must not be stored as if it were the requested file.
    for (std::string path : {"/cut", "/status500", "/hang"}) {
        SCOPED_TRACE(path);
        fs::path target = engine::cacheFolder() / "img";
        engine::HttpRequest req = get(server.url(path), 0.3);
        req.downloadTo = target;
        auto r = run(client, req);
        ASSERT_TRUE(r);
        EXPECT_FALSE(engine::fileExists(target));
        // An empty folder also rules out a partial file under another name, which the check on the
        // target alone would miss.
        EXPECT_TRUE(fs::is_empty(engine::cacheFolder()));
    }
}

TEST(HttpClient, CancelledRequestNeverCallsBackAndLeavesNoFile) {
    TestFolders folders;
    LoopbackServer server;
    engine::HttpClient client;
    engine::HttpRequest req = get(server.url("/hang"), 5);
    req.downloadTo = engine::cacheFolder() / "img";
    bool called = false;
    auto id = client.send(req, [&](const engine::HttpResponse&) { called = true; });
    // Lets the transfer get under way, so that cancel() has more to undo than a queued request.
    client.poll();
    client.cancel(id);
    for (int i = 0; i < 5; ++i)
        client.poll();
    EXPECT_FALSE(called);
    EXPECT_EQ(client.pending(), 0u);
    EXPECT_TRUE(fs::is_empty(engine::cacheFolder()));
}

TEST(HttpClient, CallbackMayStartTheNextRequest) {
    LoopbackServer server;
    engine::HttpClient client;
    std::vector<std::string> bodies;
    client.send(get(server.url("/ok")), [&](const engine::HttpResponse& r) {
        bodies.push_back(r.body);
        // Sends from inside a callback, that is while poll() is still running, so the client must
        // accept new requests at that moment.
        client.send(get(server.url("/status500")),
                    [&](const engine::HttpResponse& r2) { bodies.push_back(r2.body); });
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bodies.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "server broke"}));
}

TEST(Reachability, ReachableUnlessATestSaysOtherwise) {
    EXPECT_TRUE(engine::networkReachable());
    engine::setNetworkReachableForTests(false);
    EXPECT_FALSE(engine::networkReachable());
    // The setting is shared by the whole process, so it is put back for the tests that follow.
    engine::setNetworkReachableForTests(true);
}

// Offline, every request fails: the log gets one line when failures start and one when they end.
TEST(HttpClient, AFailureStreakIsLoggedOnceAtEachEnd) {
    LoopbackServer server;
    std::vector<std::string> warnings, infos;
    engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        // Lines from other parts of the engine are ignored, so the counts below cover HTTP
        // messages alone.
        if (line.find("http:") == std::string_view::npos) return;
        (level == engine::LogLevel::Info ? infos : warnings).emplace_back(line);
    });
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    engine::HttpClient client;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run(client, get(refused)));
    EXPECT_EQ(warnings.size(), 1u);
    // The streak counts all three failures although one warning was logged; the closing line
    // reports that number.
    EXPECT_EQ(client.failureStreak(), 3u);
    EXPECT_TRUE(infos.empty());
    ASSERT_TRUE(run(client, get(server.url("/ok"))));
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_NE(infos[0].find("after 3 failed"), std::string::npos) << infos[0];
    EXPECT_EQ(client.failureStreak(), 0u);
    ASSERT_TRUE(run(client, get(refused)));
    EXPECT_EQ(warnings.size(), 2u) << "a new streak is logged again";
    // The sink refers to the local vectors and must be gone before they are.
    engine::setLogSink(nullptr);
}
