// Puts the calling thread on one core of those it may use (threads it starts inherit it) and
// puts it back at the end of the scope: every thread of a test then shares that core.
#pragma once

#include <pthread.h>
#include <sched.h>

namespace review {

struct one_core {
  one_core() {
    pthread_getaffinity_np(pthread_self(), sizeof(kept), &kept);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &kept)) {
        CPU_SET(c, &one);
        break;
      }
    pinned = pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
  }
  ~one_core() { pthread_setaffinity_np(pthread_self(), sizeof(kept), &kept); }
  one_core(const one_core&) = delete;
  one_core& operator=(const one_core&) = delete;
  cpu_set_t kept;
  bool pinned = false;
};

}  // namespace review
