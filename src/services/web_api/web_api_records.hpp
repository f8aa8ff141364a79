/*
 * Structs whose member names serve as the JSON keys, with the library's macros generating the
 * conversions both ways. Nested records are converted through their own macros, so these must come
 * before the record that holds them. Renaming a member therefore changes the format spoken with
 * the server.
 */
#pragma once
// The web API's vocabulary: plain field bags written and read as JSON by member name. The game
// only reads STATUS of a `Respone`; the rest is what the server speaks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/packed_records.hpp"

struct USERDAYRANK {
    std::string gamedate, muid, nickname;
    uint32_t nation = 0;
    int32_t todayscore = 0;
    int32_t tankskin = 0;
};
// The WITH_DEFAULT form lets a missing key keep the member's default value; a key holding the
// wrong type still throws.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(USERDAYRANK, gamedate, muid, nickname, nation, todayscore,
                                                tankskin)

struct RESDATA_ITEM {
    std::string muid;
    uint32_t nation = 0;
    std::string platform, nickname;
    int32_t todayscore = 0, bestscore = 0, lastscore = 0;
    std::string gamedate, updatedate, createdate, userkey, userdata, imgurl;
};
// A member takes part only if it is listed here; one left out is neither written nor read, without
// an error.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RESDATA_ITEM, muid, nation, platform, nickname, todayscore,
                                                bestscore, lastscore, gamedate, updatedate, createdate,
                                                userkey, userdata, imgurl)

struct RESDATA_MYITEM {
    float percentage = 0;
    std::string mybestscore, myrankscore;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RESDATA_MYITEM, percentage, mybestscore, myrankscore)

struct RESDATA_GIFT {
    std::string seq, name;
    int32_t count = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RESDATA_GIFT, seq, name, count)

using USERDAYRANKList = std::vector<USERDAYRANK>;

struct RESDATA_RANK {
    // The member must carry the type's name to match the JSON key. The alias lets it be declared
    // without using that name for both in this struct.
    USERDAYRANKList USERDAYRANK;
    std::vector<RESDATA_ITEM> USERRANK;
    RESDATA_MYITEM MYRANK;
    RESDATA_ITEM MYINFO;
    std::vector<RESDATA_GIFT> gift;
    std::string muid;
    int32_t result = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RESDATA_RANK, USERDAYRANK, USERRANK, MYRANK, MYINFO, gift,
                                                muid, result)

// The answer to a level report.
struct Respone {
    RESDATA_RANK RESDATA;
    // An answer without this key reads as false.
    bool STATUS = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Respone, RESDATA, STATUS)

// Declared by the service; nothing in the game sends or reads these.
struct RESDATA {
    std::vector<GIFTITEM> gift;
    std::string muid;
    int32_t result = 0;
    std::string error;
};

using RESDATARecord = RESDATA;

struct ResponseData {
    RESDATARecord RESDATA;
    bool STATUS = false;
    int32_t CODE = 0;
};

struct RequestDataBase {};

struct RequestData : RequestDataBase {
    // Numbers travel as text in this record: todayscore is a JSON string here but a number in
    // USERDAYRANK.
    std::string muid, userkey, platform, nation, nickname, todayscore, tankskin, version, imgurl, userdata,
        totalscore;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RequestData, muid, userkey, platform, nation, nickname,
                                                todayscore, tankskin, version, imgurl, userdata, totalscore)
