// The developer keys in the real game: a player's run ignores them; a run started with BV_DEV_KEYS=1
// has them, and its "every stage cleared" keeps the stars a cleared stage earned.
#include "headless_session.hpp"

namespace {

using nlohmann::json;

class DeveloperKeysBlackBox : public metatest::HeadlessSession {
protected:
    // The stage records of the state the last kept run saved.
    std::vector<std::optional<PackedUserStageInfo>> savedStages() {
        metatest::Menu m;
        std::ifstream f(data() / "brickvolley" / "upd", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
        EXPECT_TRUE(m.player()->LoadRawDataExternal(bytes));
        return m.player()->RecordsForTests().ThePackedUserStageInfo.value_or(
            std::vector<std::optional<PackedUserStageInfo>>{});
    }
    void pressEveryKey(int from) {
        const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "space"};
        for (const char* k : keys) {
            input << from << " key " << k << "\n";
            from += 4;
        }
    }
};

TEST_F(DeveloperKeysBlackBox, APlayersGameIgnoresThem) {
    save(500);
    const json before = run(300);
    ASSERT_EQ(before.value("scene", ""), "Main");
    ASSERT_TRUE(before.value("popups", json::array()).empty());

    pressEveryKey(302);
    json after = run(380, "developer_keys_ignored.png");
    EXPECT_TRUE(after.value("popups", json::array()).empty()) << after["popups"].dump();  // no daily board, no star reward
    EXPECT_EQ(after.value("stars", -1), before.value("stars", -2));
    EXPECT_EQ(after.value("gold", -1), 500);

    // Tapping a stage stores the state: the three cleared stages, no more.
    ASSERT_TRUE(tapFirst(380, after, "SelectBtn"));
    after = run(420, "", true);
    ASSERT_EQ(after.value("scene", ""), "Game");
    EXPECT_EQ(savedStages().size(), 3u);
}

TEST_F(DeveloperKeysBlackBox, AskedForTheyWorkAndClearingEveryStageKeepsEarnedStars) {
    save(500);
    env = "BV_DEV_KEYS=1 ";
    const json before = run(300);
    ASSERT_EQ(before.value("scene", ""), "Main");

    // Space marks every stage cleared; tapping the first stage stores the records as they now stand.
    input << "302 key space\n";
    json d = run(320);
    ASSERT_TRUE(tapFirst(320, d, "SelectBtn"));
    d = run(360, "", true);
    ASSERT_EQ(d.value("scene", ""), "Game");
    const auto recs = savedStages();
    metatest::Menu tables;
    ASSERT_EQ(recs.size(), DataManager::Instance()->RawStageDataCollection.DataArray->size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(recs[size_t(i)]->ClearRank(), 3) << "stage " << i + 1;
    EXPECT_EQ(recs[3]->ClearRank(), 1);

    // The digit keys too: 2 makes the daily reward due and opens it.
    input.str("");
    input << "302 key 2\n";
    d = run(330);
    ASSERT_FALSE(d.value("popups", json::array()).empty());
    EXPECT_EQ(d["popups"].back(), "DailyRewardPopup") << d["popups"].dump();
}

}  // namespace
