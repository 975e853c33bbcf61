#pragma once
// The one place that names the coroutine header: libc++ 14 still ships it as experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace lk::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace lk::coro
#else
#include <experimental/coroutine>
namespace lk::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace lk::coro
#endif
