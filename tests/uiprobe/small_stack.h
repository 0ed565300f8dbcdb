#pragma once
// Runs a function on a thread with a deliberately small stack, so that a test shows whether
// code handles deep trees without recursion: recursion a few thousand levels deep overflows it.

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace uiprobe::testing {

inline constexpr std::size_t SMALL_STACK_BYTES = 512 * 1024;

// True when the thread could be started and joined.
inline bool runOnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, SMALL_STACK_BYTES);
  pthread_t thread;
  auto trampoline = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const bool started = pthread_create(&thread, &attributes, trampoline, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  return started && pthread_join(thread, nullptr) == 0;
}

}  // namespace uiprobe::testing
