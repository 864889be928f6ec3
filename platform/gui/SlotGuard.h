// The slot guard: an exception that leaves a Qt slot would end the event loop,
// so every slot that runs the system's code is connected through Guarded, which
// hands such an exception to the message seam (rtl/MessageSeam.h) as an error.
#pragma once

#include <QObject>

#include <cstddef>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

namespace gui {

// Shows the exception (its message; the class name for an exception that has
// none) through the message seam. Never raises.
void HandleSlotException(const std::exception& E) noexcept;
// The same for an exception of no known type.
void HandleUnknownSlotException() noexcept;

namespace detail {

template <class Slot, class Tuple, std::size_t... I>
constexpr bool AcceptsLeading(std::index_sequence<I...>)
{
    return std::is_invocable_v<Slot&, std::tuple_element_t<I, Tuple>...>;
}

// Calls Slot with the longest leading part of the arguments that it accepts,
// as Qt does with a slot that takes fewer arguments than its signal sends.
template <std::size_t N, class Slot, class Tuple>
void CallWithLeading(Slot& slot, Tuple& args)
{
    if constexpr (AcceptsLeading<Slot, Tuple>(std::make_index_sequence<N>())) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { slot(std::get<I>(args)...); }(std::make_index_sequence<N>());
    } else if constexpr (N > 0) {
        CallWithLeading<N - 1>(slot, args);
    } else {
        static_assert(N > 0, "the slot accepts none of the signal's arguments");
    }
}

}  // namespace detail

// Slot wraps into a callable that runs it and hands any exception it raises to
// the message seam.
template <class Slot>
auto Guarded(Slot slot)
{
    return [slot = std::move(slot)](auto&&... args) mutable {
        try {
            auto tuple = std::forward_as_tuple(args...);
            detail::CallWithLeading<sizeof...(args)>(slot, tuple);
        } catch (const std::exception& e) {
            HandleSlotException(e);
        } catch (...) {
            HandleUnknownSlotException();
        }
    };
}

// QObject::connect with the slot guarded; Context ends the connection when it
// is destroyed.
template <class Sender, class Signal, class Slot>
QMetaObject::Connection GuardedConnect(const Sender* From, Signal Which, const QObject* Context, Slot slot)
{
    return QObject::connect(From, Which, Context, Guarded(std::move(slot)));
}

}  // namespace gui
