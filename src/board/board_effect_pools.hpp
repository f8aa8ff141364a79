#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board/board_scene.hpp"
#include "engine/core/object.hpp"
#include "engine/core/pool.hpp"

// The board's effect pools by the names the board asks for, each with the content template it makes.
struct BoardEffectTemplate {
    const char* pool;
    const char* templateName;
    int prewarm;
};
const std::vector<BoardEffectTemplate>& BoardEffectTemplates();

// Owns one pool per entry of BoardEffectTemplates(), idle members waiting under `root`, and enters them
// in the scene's EffectPools. A scene that builds its pools elsewhere (the main scene's registry) uses
// the same names and templates.
class BoardEffectPools {
public:
    void Setup(BoardScene& scene, engine::GameObject* root);

private:
    std::vector<std::unique_ptr<engine::ObjectPool>> pools_;
};
