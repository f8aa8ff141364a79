#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board/board_scene.hpp"
#include "engine/core/object.hpp"
#include "engine/core/pool.hpp"

// The content template each of the board's effect pools makes, and how many wait made.
struct BoardEffectTemplate {
    BoardEffectPool pool;
    const char* templateName;
    int prewarm;
};
const std::vector<BoardEffectTemplate>& BoardEffectTemplates();

// Owns one pool per entry of BoardEffectTemplates(), idle members waiting under `root`, and enters them
// in the scene's EffectPools. The main scene's registry builds its pools from the scene instead.
class BoardEffectPools {
public:
    void Setup(BoardScene& scene, engine::GameObject* root);

private:
    std::vector<std::unique_ptr<engine::ObjectPool>> pools_;
};
