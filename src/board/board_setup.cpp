/*
 * Assembles the ball pool and the brick parent of a board. The caller owns the returned pool while
 * the scene keeps a raw pointer to it, so the pool must outlive the scene's use of it.
 */
#include "board/board_setup.hpp"

#include "board/object_ball.hpp"

std::unique_ptr<engine::ObjectPool> MakeBallPoolAndBricks(BoardScene& scene, std::function<void(ObjectBall&)> dress,
                                                          int prewarm) {
    auto* root = engine::GameObject::create("Balls");
    auto pool = std::make_unique<engine::ObjectPool>(
        [dress = std::move(dress)](engine::GameObject* parent) {
            auto* o = engine::GameObject::create("Ball", parent);
            auto* ball = o->addComponent<ObjectBall>();
            // Calling an empty std::function throws, so without a dress the ball stays as made.
            if (dress) dress(*ball);
            return o;
        },
        root, prewarm);
    scene.ObjectBallPool = pool.get();
    scene.BallsParent = root;
    scene.BricksTransform = engine::GameObject::create("Bricks");
    return pool;
}
