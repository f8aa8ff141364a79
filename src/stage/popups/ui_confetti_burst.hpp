#pragma once
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"

// A burst of pieces on a UI canvas: each time its object is switched on it waits `startDelay`
// (game time), then throws `count` pieces up and out; they spin, fall and fade within `lifetime`.
// Confetti paper turns over as it falls (`flip`); twinkles shrink away (`endScale`) and a burst that
// hides itself when done (`hideWhenDone`) can simply be switched off and on again to replay.
// Pieces are made once and reused.
class UIConfettiBurst : public engine::Component {
public:
    int count = 36;
    float startDelay = 0;
    float lifetime = 1.6f;
    float speedMin = 500, speedMax = 1100;  // layout pixels per second
    float spreadDegrees = 120;              // around straight up
    float gravity = 1500;
    float drag = 1.6f;                      // share of the speed lost per second
    float endScale = 1;                     // piece size at the end of its life
    bool flip = true;
    bool hideWhenDone = false;
    engine::Vec2 pieceSize{18, 10};
    std::string sprite = "ui/confetti";
    std::vector<std::string> colors{"#FF5A5F", "#FFC93C", "#3DC46A", "#3AA7FF", "#B86BFF", "#FF8FC8"};

    bool Playing() const { return playing_; }

    void onEnable() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    struct Piece {
        engine::Ref<engine::ui::Image> image;
        engine::Vec2 pos, vel;
        float spin = 0, angle = 0, flip = 0;
    };
    void Launch();
    std::vector<Piece> pieces_;
    float elapsed_ = 0;
    bool launched_ = false, playing_ = false;
};
