/*
 * Keeps the brick rows in a vector with an index by id, and turns row fields into content library
 * names for bricks, colours and balls. The rows come from the constructor, from SetBlocks or from
 * the baked table, and both loading paths end in SetBlocks so that rows and index change together.
 */
#include "board/library_board_content.hpp"

#include <fstream>
#include <iterator>

#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/tables/table_assets.hpp"
#include "engine/core/log.hpp"

LibraryBoardContent::LibraryBoardContent(engine::content::Library& library, std::vector<BlockData> blocks)
    : library_(library) {
    SetBlocks(std::move(blocks));
}

void LibraryBoardContent::SetBlocks(std::vector<BlockData> blocks) {
    blocks_ = std::move(blocks);
    byId_.clear();
    // When two rows share an ID the later one wins the lookup, though both stay in blocks_.
    for (size_t i = 0; i < blocks_.size(); ++i)
        byId_[blocks_[i].ID.value_or("")] = i;
}

bool LibraryBoardContent::LoadBlockTable() {
    std::ifstream in(assetPath(kBlockTableAsset), std::ios::binary);
    if (!in) {
        engine::logError("brick table missing: ", kBlockTableAsset);
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = codec::decodeLz4<BlockDataCollection>(bytes);
    // A failed load returns before SetBlocks, so the rows held until then stay in use.
    if (!decoded.ok() || !decoded.value || !decoded.value->DataArray) {
        engine::logError("brick table unreadable: ", decoded.error);
        return false;
    }
    std::vector<BlockData> rows;
    for (auto& r : *decoded.value->DataArray)
        if (r) rows.push_back(*r);
    SetBlocks(std::move(rows));
    return true;
}

const BlockData* LibraryBoardContent::FindBlock(const std::string& id) const {
    auto it = byId_.find(id);
    // Points into blocks_, so the result must not be kept across a SetBlocks call.
    return it == byId_.end() ? nullptr : &blocks_[it->second];
}

engine::GameObject* LibraryBoardContent::InstantiateBrick(const BlockData& data, engine::GameObject* parent) {
    return library_.instantiate("board/" + data.ResourcePath.value_or(""), parent);
}

std::string LibraryBoardContent::ColorSprite(int group, int cur, int max) const {
    return engine::cat("board/brick_color/", group, "_", ColorColumnForHP(cur, max));
}

std::string LibraryBoardContent::BallSprite(const std::string& spritePath) const {
    return spritePath.empty() ? std::string("board/ball/basic") : "board/" + spritePath;
}
