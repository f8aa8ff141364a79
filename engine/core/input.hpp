#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class Key : uint8_t { Back, Space, D0, D1, D2, D3, D4, D5, D6, D7, D8, D9 };
constexpr Key digitKey(int d) {
    return static_cast<Key>(static_cast<int>(Key::D0) + d);
}

// Pointer positions are layout pixels: the 720x1280 layout's top-left is (0,0), y grows downward.
// On a screen wider or narrower than 9:16 positions outside 0..720 or 0..1280 occur.
struct PointerEvent {
    enum class Kind : uint8_t { Down, Move, Up };
    Kind kind;
    int id;  // 0 for the mouse, the finger's id otherwise
    Vec2 position;
};

// What the player did this frame. The front fills it before the frame; the frame clears it at its end.
class Input {
public:
    void pushPointer(PointerEvent e);
    void pushKey(Key k);
    const std::vector<PointerEvent>& pointerEvents() const { return pointers_; }
    bool keyDown(Key k) const;
    // Pointers currently held, with their last positions.
    struct Held {
        int id;
        Vec2 position;
    };
    const std::vector<Held>& held() const { return held_; }
    void endFrame();

private:
    std::vector<PointerEvent> pointers_;
    std::vector<Key> keys_;
    std::vector<Held> held_;
};

}  // namespace engine
