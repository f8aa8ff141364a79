#pragma once
#include <string_view>

// Messages between the game's parts. Receivers dispatch on the type name, so each message answers its
// own class name.
class IMessage {
public:
    virtual ~IMessage() = default;
    virtual std::string_view TypeName() const = 0;
};

// Requests to the scene state machine.
class ISceneMessage : public IMessage {};

class IMessageService {
public:
    virtual ~IMessageService() = default;
    virtual void SendMessage(const IMessage& message) = 0;
};
