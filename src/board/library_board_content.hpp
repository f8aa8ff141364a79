#pragma once
#include <map>
#include <string>
#include <vector>

#include "board/board_scene.hpp"
#include "engine/content/library.hpp"

// Board data over the baked brick table and the board templates of the content library: a brick row's
// ResourcePath "brick/plain" is the template "board/brick/plain", its colour sprites
// "board/brick_color/<group>_<column>", and a ball's SpritePath "ball/basic" the sprite "board/ball/basic".
class LibraryBoardContent : public BoardContent {
public:
    explicit LibraryBoardContent(engine::content::Library& library, std::vector<BlockData> blocks = {});

    // Reads the baked brick table; false (logged) when it is missing or unreadable.
    bool LoadBlockTable();
    void SetBlocks(std::vector<BlockData> blocks);

    const BlockData* FindBlock(const std::string& id) const override;
    engine::GameObject* InstantiateBrick(const BlockData& data, engine::GameObject* parent) override;
    std::string ColorSprite(int group, int cur, int max) const override;
    std::string BallSprite(const std::string& spritePath) const override;

private:
    engine::content::Library& library_;
    std::vector<BlockData> blocks_;
    std::map<std::string, size_t> byId_;
};
