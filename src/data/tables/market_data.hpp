/*
 * Describes the shop's products and the rewards they carry. The collection holds a full list and
 * four lists by product type, each with rows of its own. A product states what it gives and what
 * it costs as a type with a quantity, and packages and subscriptions add a bundle of rewards as
 * JSON text in CustomData.
 */
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "data/codec/record_codec.hpp"
#include "data/tables/table_enums.hpp"

// One shop product; its ID is also the store product identifier.
struct MarketData {
    int32_t DataIndex = 0;
    int32_t GoldDataIndex = 0;
    int32_t PackageDataIndex = 0;
    int32_t NoADDataIndex = 0;
    int32_t SubscriptionDataIndex = 0;
    codec::Text ID;
    codec::Text NameLoc;
    ShopType RewardType = ShopType::Gold;
    int32_t RewardQuantity = 0;  // gold of a gold pack; a subscription's period in days
    // Uses the same enumeration as RewardType, so a product's price and its reward are described
    // in the same terms. The cost is a float while the reward quantity is a whole number.
    ShopType CostType = ShopType::Gold;
    float CostQuantity = 0;
    codec::Text IconPath;
    codec::Text GoogleKey;
    codec::Text IosKey;
    int32_t BonusIntValue = 0;
    codec::Text CustomData;  // JSON reward bundle of packages and subscriptions

    // The decoded CustomData, set by the table's owner; never encoded.
    std::optional<nlohmann::json> CustomDataHashtable;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "GoldDataIndex", s.GoldDataIndex);
        v(2, "PackageDataIndex", s.PackageDataIndex);
        v(3, "NoADDataIndex", s.NoADDataIndex);
        v(4, "SubscriptionDataIndex", s.SubscriptionDataIndex);
        v(5, "ID", s.ID);
        v(6, "NameLoc", s.NameLoc);
        v(7, "RewardType", s.RewardType);
        v(8, "RewardQuantity", s.RewardQuantity);
        v(9, "CostType", s.CostType);
        v(10, "CostQuantity", s.CostQuantity);
        v(11, "IconPath", s.IconPath);
        v(12, "GoogleKey", s.GoogleKey);
        v(13, "IosKey", s.IosKey);
        v(14, "BonusIntValue", s.BonusIntValue);
        // CustomDataHashtable has no position here, so a freshly decoded row holds only the
        // bundle's text.
        v(15, "CustomData", s.CustomData);
    }
};

struct MarketDataCollection {
    // Each list owns separate rows, so setting CustomDataHashtable on a row here leaves a product
    // that is also listed in PackageTypeArray without it there.
    std::optional<std::vector<std::optional<MarketData>>> DataArray;
    std::optional<std::vector<std::optional<MarketData>>> GoldTypeArray;
    std::optional<std::vector<std::optional<MarketData>>> PackageTypeArray;
    std::optional<std::vector<std::optional<MarketData>>> NoADTypeArray;
    std::optional<std::vector<std::optional<MarketData>>> SubscriptionTypeArray;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
        v(1, "GoldTypeArray", s.GoldTypeArray);
        v(2, "PackageTypeArray", s.PackageTypeArray);
        v(3, "NoADTypeArray", s.NoADTypeArray);
        v(4, "SubscriptionTypeArray", s.SubscriptionTypeArray);
    }
};
