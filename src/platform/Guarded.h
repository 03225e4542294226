#pragma once
// Signal connections that run their slot through the guard, and the tick guard of timers.
// A failure a slot lets through is shown in a message box (guard()) and never reaches the event
// loop, whichever signal ran it: a button, a timer, a change reaction.

#include "platform/Dialogs.h"

#include <QObject>
#include <functional>
#include <tuple>
#include <type_traits>

namespace marlune {

namespace guarded {

// The parameter types of a slot: a member function or a (non-generic) function object.
template <class T> struct SlotArgs : SlotArgs<decltype(&std::remove_cvref_t<T>::operator())> {};
template <class C, class R, class... A> struct SlotArgs<R (C::*)(A...)> { using type = std::tuple<A...>; };
template <class C, class R, class... A> struct SlotArgs<R (C::*)(A...) const> { using type = std::tuple<A...>; };

// Calls `call` with the slot's own parameters, inside guard().
template <class F, class Args> struct Call;
template <class F, class... A> struct Call<F, std::tuple<A...>> {
    F call;
    void operator()(A... args) const
    {
        guard([&] { call(std::forward<A>(args)...); });
    }
};

} // namespace guarded

// connect() for a member slot of `receiver`, run through guard().
template <class Sender, class Signal, class Receiver, class R, class C, class... A>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, Receiver *receiver,
                                       R (C::*slot)(A...))
{
    auto call = [receiver, slot](A... args) { (receiver->*slot)(std::forward<A>(args)...); };
    return QObject::connect(sender, signal, receiver,
                            guarded::Call<decltype(call), std::tuple<A...>>{std::move(call)});
}

// connect() for a function object, run through guard(); `context` ends the connection with it.
template <class Sender, class Signal, class Slot,
          class = std::enable_if_t<!std::is_member_function_pointer_v<Slot>>>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, const QObject *context,
                                       Slot slot)
{
    using Args = typename guarded::SlotArgs<Slot>::type;
    return QObject::connect(sender, signal, context, guarded::Call<Slot, Args>{std::move(slot)});
}

// Skips a tick that comes while the same tick still runs: a message box inside a timer's tick
// runs a nested event loop in which the timer fires again.
//     const TickGuard tick(m_inTimer1);
//     if (!tick.entered()) return;
class TickGuard {
public:
    explicit TickGuard(bool &running) : m_running(running), m_entered(!running) { running = true; }
    ~TickGuard()
    {
        if (m_entered)
            m_running = false;
    }
    TickGuard(const TickGuard &) = delete;
    TickGuard &operator=(const TickGuard &) = delete;
    bool entered() const { return m_entered; }

private:
    bool &m_running;
    bool m_entered;
};

} // namespace marlune
