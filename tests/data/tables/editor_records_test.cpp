/*
 * Checks the editor records' default values, their exact JSON form and how ParseResponseData()
 * treats full, partial and unreadable answers.
 */
#include "data/tables/editor_records.hpp"

#include <gtest/gtest.h>

using namespace KalmorEditor;

TEST(EditorRecords, ConstructionValues) {
    EditorDataProtocol p;
    EXPECT_EQ(p.ColorGroupID, "BKCS001");
    ASSERT_TRUE(p.TheStageInfoData);
    EXPECT_FALSE(p.TheStageInfoData->TheGridItemDataCollection);
    // The dump is compared as text: nlohmann::json sorts object keys, so the order is stable, and
    // the unset collection is written as null instead of being left out.
    nlohmann::json j = p;
    EXPECT_EQ(
        j.dump(),
        R"({"ColorGroupID":"BKCS001","ColorGroupIndex":0,"TheStageInfoData":{"DataID":"","TheGridItemDataCollection":null}})");
    EditorUserData u;
    EXPECT_EQ(u.HealthPoint, 20);
    EXPECT_EQ(u.WorkingStageID, "stage0001");
}

// Absent fields are no error: textValue stays unset and ColorGroupID keeps its default. A field of
// the wrong type, such as a string for error, rejects the whole answer.
TEST(EditorRecords, ParsesAnswerAndRejectsUnreadableOnes) {
    auto r = ParseResponseData(R"({"error":false,"TheEditorDataProtocol":{"ColorGroupIndex":2,
        "TheStageInfoData":{"DataID":"stage0007","TheGridItemDataCollection":{"TheGridItemDatas":[
        {"DataID":"BLK001","DataObjectIndex":3,"HealthPoint":9,"BigAnchor":0}]}}}})");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->textValue);
    const auto& p = *r->TheEditorDataProtocol;
    EXPECT_EQ(p.ColorGroupID, "BKCS001");  // absent: the construction value
    EXPECT_EQ(p.ColorGroupIndex, 2);
    EXPECT_EQ(p.TheStageInfoData->TheGridItemDataCollection->TheGridItemDatas.at(0).HealthPoint, 9);
    for (const char* bad : {"", "not json", "[1,2]", R"({"error":"yes"})"})
        EXPECT_FALSE(ParseResponseData(bad)) << bad;
}
