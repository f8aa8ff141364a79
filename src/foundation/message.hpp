#pragma once
#include <string_view>
#include <type_traits>
#include <typeinfo>

// Messages between the game's parts. Receivers dispatch on the message's own type (DispatchMessage);
// the type name is for logs.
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

namespace message_detail {
template <class F>
struct HandlerArg : HandlerArg<decltype(&F::operator())> {};
template <class C, class R, class M>
struct HandlerArg<R (C::*)(const M&) const> {
    using type = M;
};
template <class C, class R, class M>
struct HandlerArg<R (C::*)(const M&)> {
    using type = M;
};
}  // namespace message_detail

// Calls the handler taking the message's exact type, e.g.
//   DispatchMessage(m, [&](const GameOverKLWorldMessage& g) { ... }, [&](const ... ) { ... });
// false when no handler takes it.
template <class... Handlers>
bool DispatchMessage(const IMessage& message, Handlers&&... handlers) {
    const std::type_info& type = typeid(message);
    auto tryOne = [&](auto& handler) {
        using M = typename message_detail::HandlerArg<std::decay_t<decltype(handler)>>::type;
        if (type != typeid(M)) return false;
        handler(static_cast<const M&>(message));
        return true;
    };
    return (tryOne(handlers) || ...);
}
