/*
 * Rebuilds the index from stage ID to record in one pass over the list, stopping at the first
 * absent record, absent ID or repeated ID.
 */
#include "data/packed_records.hpp"

#include "engine/core/log.hpp"

bool PackedUserData::UpdateUserStageInfoDict(std::string* error) {
    std::map<std::string, PackedUserStageInfo*> dict;
    if (ThePackedUserStageInfo) {
        for (size_t i = 0; i < ThePackedUserStageInfo->size(); ++i) {
            auto& info = (*ThePackedUserStageInfo)[i];
            std::string why;
            if (!info || !info->StageID()) {
                why = engine::cat("stage record ", i, " has no stage ID");
            } else if (!dict.emplace(*info->StageID(), &*info).second) {
                why = engine::cat("stage ID ", *info->StageID(), " occurs twice");
            }
            if (!why.empty()) {
                if (error) *error = why;
                return false;
            }
        }
    }
    // Replaced only once the whole list has passed, so a failure leaves the previous index
    // untouched.
    UserStageInfoDict = std::move(dict);
    return true;
}
