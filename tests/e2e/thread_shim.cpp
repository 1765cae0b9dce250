// Preloaded into the game to refuse every new thread with EAGAIN, as the
// system refuses them to a process at its limit of threads.
#include <errno.h>
#include <pthread.h>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
  return EAGAIN;
}
