/*
 * Checks the MessagePack form of a payment record in both directions: the exact bytes and key
 * order written, and what is read back from maps built by hand. The entry makers return functions
 * that mapOf runs against one writer, so a test can reorder keys, leave them out or put a wrong
 * type under them. The last two tests place records inside a queue, where a wrong but complete
 * record is dropped while a cut one fails the whole decode.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/codec/formatters.hpp"
#include "data/codec/msgpack_reader.hpp"
#include "data/codec/serializer.hpp"
#include "data/packed_records.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using Entry = std::function<void(codec::Writer&)>;

// A record map written by hand, entry by entry, in the order given.
Bytes mapOf(const std::vector<std::pair<std::string, Entry>>& entries) {
    codec::Writer w;
    // The header announces the number of pairs before any is written, so an entry function must
    // put exactly one value. Writing none or two would shift the keys that follow.
    w.writeMapHeader(static_cast<uint32_t>(entries.size()));
    for (const auto& [k, put] : entries) {
        w.writeString(k);
        put(w);
    }
    return w.take();
}
Entry text(std::string s) {
    // The string is captured by value because the function runs later, inside mapOf, when the
    // argument is gone.
    return [s](codec::Writer& w) { w.writeString(s); };
}
Entry nil() {
    return [](codec::Writer& w) { w.writeNil(); };
}
Entry raw(Bytes b) {
    return [b](codec::Writer& w) { w.writeRaw(b); };
}

TEST(PaymentDataCodec, AlwaysEighteenEntriesInOrderWithNilTexts) {
    PaymentData d;  // every text null
    d.product_dataid = "SHOP02";
    d.boostBonusInt = 20;
    Bytes b = codec::encodePlain(d);
    codec::Reader r(b);
    ASSERT_EQ(b[0], 0xDE);  // map 16 even for 18 entries
    ASSERT_EQ(r.readMapHeader(), 18u);
    const char* names[] = {"user_uid", "product_uid", "market_div", "market_payno", "market_orderno",
                           "market_time", "market_state", "market_productid", "service_userid", "platform",
                           "version", "product_dataid", "os", "price", "currency", "service_state",
                           "pay_data", "boostBonusInt"};
    for (const char* name : names) {
        EXPECT_EQ(r.readString(), name);
        if (std::string(name) == "product_dataid") {
            EXPECT_EQ(r.readString(), "SHOP02");
        } else if (std::string(name) == "boostBonusInt") {
            EXPECT_EQ(b[r.pos()], 20);  // a positive fixint, its shortest form
            EXPECT_EQ(r.readInt32(), 20);
        } else {
            EXPECT_TRUE(r.tryNil()) << name;
        }
    }
    EXPECT_EQ(r.remaining(), 0u);

    auto back = codec::decodePlain<PaymentData>(b);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_FALSE(back.value->os);
    EXPECT_EQ(back.value->product_dataid, "SHOP02");
    EXPECT_EQ(back.value->boostBonusInt, 20);

    Bytes nilRecord = codec::encodePlain(std::optional<PaymentData>{});
    // 0xC0 is MessagePack nil: an empty optional becomes one byte, with no map around it.
    EXPECT_EQ(nilRecord, Bytes{0xC0});
}

struct ReadCase {
    const char* name;
    Bytes bytes;
    std::function<void(const PaymentData&)> check;
};

class PaymentDataRead : public testing::TestWithParam<ReadCase> {};

TEST_P(PaymentDataRead, ReadsAsSaved) {
    auto d = codec::decodePlain<PaymentData>(GetParam().bytes);
    ASSERT_TRUE(d.ok()) << d.error;
    GetParam().check(*d.value);
}

// The future key holds 0x92 0x01 0xA1 'x', an array of the number 1 and the text x, so skipping an
// unknown key must step over a nested value whole. The two wide integers are 0xD2 with four bytes,
// 0x19 = 25, and 0xCD with two, 0x01 0x2C = 256 + 44 = 300.
const ReadCase kReadCases[] = {
    {"AnyKeyOrder",
     mapOf({{"boostBonusInt", raw({0x05})}, {"pay_data", text("r")}, {"user_uid", text("u")}}),
     [](const PaymentData& d) {
         EXPECT_EQ(d.boostBonusInt, 5);
         EXPECT_EQ(d.pay_data, "r");
         EXPECT_EQ(d.user_uid, "u");
     }},
    {"ExtraKeysIgnored",
     mapOf({{"future", raw({0x92, 0x01, 0xA1, 'x'})}, {"product_dataid", text("SHOP09")}, {"z", nil()}}),
     [](const PaymentData& d) { EXPECT_EQ(d.product_dataid, "SHOP09"); }},
    {"AbsentOsIsNullNotTheDevice", mapOf({{"product_dataid", text("SHOP02")}}),
     [](const PaymentData& d) {
         EXPECT_FALSE(d.os);
         EXPECT_EQ(d.boostBonusInt, 0);
     }},
    {"NilTextsAreNull", mapOf({{"os", nil()}, {"price", nil()}}),
     [](const PaymentData& d) {
         EXPECT_FALSE(d.os);
         EXPECT_FALSE(d.price);
     }},
    {"BonusOfAnyIntegerWidth", mapOf({{"boostBonusInt", raw({0xD2, 0x00, 0x00, 0x00, 0x19})}}),
     [](const PaymentData& d) { EXPECT_EQ(d.boostBonusInt, 25); }},
    {"BonusAsUnsigned16", mapOf({{"boostBonusInt", raw({0xCD, 0x01, 0x2C})}}),
     [](const PaymentData& d) { EXPECT_EQ(d.boostBonusInt, 300); }},
};
INSTANTIATE_TEST_SUITE_P(PaymentDataCodec, PaymentDataRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One bad record in the queue is dropped; the queue and the local-only state around it still load.
TEST(PaymentDataCodec, AnUnreadableRecordIsDroppedAndTheQueueKept) {
    auto good = [](const char* id) { return mapOf({{"product_dataid", text(id)}}); };
    std::vector<Bytes> elements = {
        good("SHOP02"),
        mapOf({{"product_dataid", raw({0x07})}}),                    // a text member holding a number
        mapOf({{"boostBonusInt", text("20")}, {"os", text("x")}}),  // the bonus as a text
        Bytes{0x2A},                                                 // no map at all
        Bytes{0xC0},                                                 // a null record stays
        good("SHOP03"),
    };
    codec::Writer w;
    w.writeMapHeader(2);
    w.writeString("DataVersion");
    w.writeInt(3);
    w.writeString("ThePackedMarketProductResultQueue");
    // The queue record is itself an array with one member, and that member is the list of
    // elements, hence two array headers in a row.
    w.writeArrayHeader(1);
    w.writeArrayHeader(static_cast<uint32_t>(elements.size()));
    for (const auto& e : elements) w.writeRaw(e);
    Bytes b = w.take();

    auto lod = codec::decodePlain<PackedLocalOnlyData>(b);
    ASSERT_TRUE(lod.ok()) << lod.error;
    const auto& q = *lod.value->ThePackedMarketProductResultQueue->TheQueue;
    // Six elements go in; the number for a text, the text for a number and the bare 0x2A are
    // dropped, which leaves the two good records with the nil between them, in order.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0]->product_dataid, "SHOP02");
    EXPECT_FALSE(q[1]);
    EXPECT_EQ(q[2]->product_dataid, "SHOP03");
}

// A record cut short is no value that can be stepped over: the file is broken, not one record.
TEST(PaymentDataCodec, ATruncatedQueueIsAnError) {
    // Two one-element arrays open the queue and its list, then 0xDE 0x00 0x12 promises 18 pairs
    // and 0xA8 a text of eight bytes, but the input ends there.
    Bytes b = {0x91, 0x91, 0xDE, 0x00, 0x12, 0xA8};
    auto q = codec::decodePlain<PackedMarketProductResultQueue>(b);
    EXPECT_FALSE(q.ok());
}

}  // namespace
