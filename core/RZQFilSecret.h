// TFilSecret: a thread whose stack is a secret region (RZQMemoireSecrete.h):
// locked as far as the limit allows, excluded from core dumps, wiped once the
// thread is joined. For the threads that handle key material or plain bytes:
// the byte loop's decoder (TBoucleOctets), the round trip's decoder
// (ChiffrerDechiffrer) and the windows' run (TExecution).
//
// Used as std::thread: the constructor starts the work, join waits for it;
// std::system_error when the system gives no thread. Destroying or assigning
// over a thread still joinable ends the program, as std::thread does; so does
// an exception that leaves the work.
#pragma once

#include <pthread.h>

#include <functional>

namespace rzq {

class TFilSecret {
 public:
  TFilSecret() = default;
  explicit TFilSecret(std::function<void()> travail);
  ~TFilSecret();
  TFilSecret(TFilSecret&& autre) noexcept;
  TFilSecret& operator=(TFilSecret&& autre) noexcept;

  bool joinable() const { return Pile != nullptr; }
  void join();

 private:
  pthread_t Fil{};
  void* Pile = nullptr;  // the stack's region while the thread may run
};

}  // namespace rzq
