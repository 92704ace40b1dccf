#pragma once
// The one-instance rule of Application, MainWindow, Document and
// ActiveScheduler: each is reached through one process-wide pointer that its
// constructor claims and its destructor releases. A second instance ends the
// program through fatal with "Singleton is already instantiated" at
// "Singleton::Singleton()".

#include <atomic>

#include "foundation/log.h"

namespace teldora {

// Sets instance to self; fatal when it already points at an object.
template <class T>
void claim_singleton(T*& instance, T* self) {
  if (instance != nullptr) fatal(u"Singleton::Singleton()", u"Singleton is already instantiated");
  instance = self;
}

// The same for a pointer that other threads read.
template <class T>
void claim_singleton(std::atomic<T*>& instance, T* self) {
  T* expected = nullptr;
  if (!instance.compare_exchange_strong(expected, self))
    fatal(u"Singleton::Singleton()", u"Singleton is already instantiated");
}

}  // namespace teldora
