/*
 * Defines small message types, each concrete one deriving from an empty route base, naming itself
 * through TypeName() and carrying at most one value set by its constructor.
 */
#pragma once
#include <string_view>

#include "foundation/message.hpp"
#include "engine/core/math.hpp"

// Forward declarations are enough, as the messages only store pointers to these classes.
class ObjectBall;
class ObjectBrick;

// Messages between the world, its bricks and the game-scene controller.

// Route markers, named after the sender.
class IKLWorldMessage : public IMessage {};
class IGameManagerMessage : public IMessage {};
class IObjectBrickMessage : public IMessage {};

class AllBallReadyKLWorldMessage final : public IKLWorldMessage {
public:
    // The view refers to a string literal, so it stays valid after the message is gone.
    std::string_view TypeName() const override { return "AllBallReadyKLWorldMessage"; }
};

class AllBlockDropStateWorldMessage final : public IKLWorldMessage {
public:
    std::string_view TypeName() const override { return "AllBlockDropStateWorldMessage"; }
};

class GameOverKLWorldMessage final : public IKLWorldMessage {
public:
    explicit GameOverKLWorldMessage(bool isSuccess) : IsSuccess(isSuccess) {}
    std::string_view TypeName() const override { return "GameOverKLWorldMessage"; }
    bool IsSuccess = false;
};

class ShootingDirGameManagerMessage final : public IGameManagerMessage {
public:
    explicit ShootingDirGameManagerMessage(engine::Vec2 direction) : Direction(direction) {}
    std::string_view TypeName() const override { return "ShootingDirGameManagerMessage"; }
    // Stored as given, without normalising it.
    engine::Vec2 Direction;
};

class ReturnBallGameManagerMessage final : public IGameManagerMessage {
public:
    explicit ReturnBallGameManagerMessage(ObjectBall* ball) : TheObjectBall(ball) {}
    std::string_view TypeName() const override { return "ReturnBallGameManagerMessage"; }
    // A plain pointer: the message neither owns the ball nor keeps it alive, so a receiver must
    // use it while the ball exists.
    ObjectBall* TheObjectBall = nullptr;
};

class DestroyObjectBrickMessage final : public IObjectBrickMessage {
public:
    explicit DestroyObjectBrickMessage(ObjectBrick* brick) : TheObjectBrick(brick) {}
    std::string_view TypeName() const override { return "DestroyObjectBrickMessage"; }
    // Not owned either; holding the message does not prolong the brick's life.
    ObjectBrick* TheObjectBrick = nullptr;
};

class AppearanceExitStateBrickMessage final : public IObjectBrickMessage {
public:
    explicit AppearanceExitStateBrickMessage(ObjectBrick* brick) : TheObjectBrick(brick) {}
    std::string_view TypeName() const override { return "AppearanceExitStateBrickMessage"; }
    ObjectBrick* TheObjectBrick = nullptr;
};
