// The stage-editor request against a loopback server of the test's own.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <optional>
#include <thread>

#include "data/data_manager.hpp"
#include "engine/net/http_client.hpp"

namespace {

// A handler writes contentType and body on the server's thread; the tests read them after
// request() has returned. Each test gets a fresh server from the fixture, so both start out empty.
class EditorServer {
public:
    EditorServer() {
        server_.Post("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        server_.Post("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        server_.Post("/stage", [this](const httplib::Request& req, httplib::Response& res) {
            contentType = req.get_header_value("Content-Type");
            body = req.body;
            res.set_content(R"({"error":false,"textValue":"ok"})", "application/json");
        });
        server_.set_keep_alive_max_count(1);  // no idle connection to wait for at the end
        // Binding first fixes the port before the thread starts, so base() is right as soon as the
        // constructor ends.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits for the listening loop in 1 ms sleeps, at most 2000 of them, so that the first
        // request finds it running.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EditorServer() {
        // stop() makes the listening call return. The join has to follow, since destroying a
        // thread that is still joinable ends the program.
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string contentType, body;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Keeps two outcomes apart: called with no data means the request failed, not called means the
// wait ran out.
struct Answer {
    bool called = false;
    std::optional<KalmorEditor::ResponseData> data;
};

// Turns the callback into a return value by polling the shared client, for at most 500 rounds of
// 10 ms, about 5 s. A callback that runs at once skips the loop.
Answer request(const std::string& rest, const nlohmann::json& body) {
    Answer a;
    DataManager::etorRequest(rest, body, [&a](const KalmorEditor::ResponseData* r) {
        a.called = true;
        if (r) a.data = *r;
    });
    for (int i = 0; i < 500 && !a.called; ++i) {
        engine::HttpClient::shared().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return a;
}

class EditorRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager::SetEditorRequestsEnabledForTests(true);
        DataManager::SetEditorBaseUrlForTests(server.base());
    }
    void TearDown() override {
        DataManager::SetEditorBaseUrlForTests("");
        // nullopt takes the override away, where false would leave requests switched off for later
        // tests.
        DataManager::SetEditorRequestsEnabledForTests(std::nullopt);
    }
    EditorServer server;
};

TEST_F(EditorRequestTest, AnswersAndFailures) {
    auto ok = request("/stage", {{"UserName", "kl4"}});
    ASSERT_TRUE(ok.called);
    ASSERT_TRUE(ok.data);
    EXPECT_FALSE(ok.data->error);
    EXPECT_EQ(server.contentType, "Application/json");
    EXPECT_EQ(nlohmann::json::parse(server.body)["UserName"], "kl4");

    auto broken = request("/broken", nlohmann::json::object());
    EXPECT_TRUE(broken.called);
    EXPECT_FALSE(broken.data);  // HTTP error: no answer

    // An empty body with a good status still counts as an answer, but one with error set.
    auto empty = request("/empty", nlohmann::json::object());
    ASSERT_TRUE(empty.data);
    EXPECT_TRUE(empty.data->error);
}

// The callback still runs, with null, so a caller is not left waiting. The empty body shows that
// "/stage" was not reached.
TEST_F(EditorRequestTest, OnlyDeveloperBuildsSend) {
    DataManager::SetEditorRequestsEnabledForTests(false);
    auto a = request("/stage", nlohmann::json::object());
    EXPECT_TRUE(a.called);
    EXPECT_FALSE(a.data);
    EXPECT_TRUE(server.body.empty());
}

}  // namespace
