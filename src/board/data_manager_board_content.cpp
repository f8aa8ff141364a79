/*
 * Answers the board's content questions from the data manager's collections: a brick row by its
 * ID, a template, sprite or trail by the path held in a row. A key that is not found gives a null
 * pointer or an empty string, and a missing brick template is also logged.
 */
#include "board/data_manager_board_content.hpp"

#include "data/data_manager.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"

const BlockData* DataManagerBoardContent::FindBlock(const std::string& id) const {
    auto& dict = DataManager::Instance()->RawBlockDataCollection.DataDict;
    auto it = dict.find(id);
    return it == dict.end() ? nullptr : it->second;
}

engine::GameObject* DataManagerBoardContent::InstantiateBrick(const BlockData& data,
                                                              engine::GameObject* parent) {
    auto& views = DataManager::Instance()->RawDataBlockCollection.ViewDict;
    // ResourcePath is optional: a row without one is looked up under an empty key, and the log
    // shows ? in its place.
    auto it = views.find(data.ResourcePath.value_or(""));
    if (it == views.end()) {
        engine::logError("no brick template for ", data.ResourcePath.value_or("?"));
        return nullptr;
    }
    return engine::content::Library::shared().instantiate(it->second, parent);
}

std::string DataManagerBoardContent::ColorSprite(int group, int cur, int max) const {
    auto& grid = DataManager::Instance()->RawBlockColorDataCollection.SpritesByResPathIdxColorIdx;
    // The sign is tested before the cast, since a negative group turned into size_t would become a
    // huge index. With 5 groups, -1 and 5 both give an empty string and 4 is the last one
    // accepted.
    if (group < 0 || static_cast<size_t>(group) >= grid.size()) return {};
    return grid[static_cast<size_t>(group)][static_cast<size_t>(DataManager::SpriteColumnForHP(cur, max))];
}

std::string DataManagerBoardContent::BallSprite(const std::string& spritePath) const {
    auto& views = DataManager::Instance()->RawDataBallCollection.ViewDict;
    auto it = views.find(spritePath);
    return it == views.end() ? std::string() : it->second;
}

std::string DataManagerBoardContent::BallTrail(const std::string& particlePath) const {
    auto& trails = DataManager::Instance()->RawDataBallCollection.ParticleDict;
    auto it = trails.find(particlePath);
    return it == trails.end() ? std::string() : it->second;
}
