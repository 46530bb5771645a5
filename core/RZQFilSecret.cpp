#include "RZQFilSecret.h"

#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "RZQMemoireSecrete.h"

namespace rzq {

namespace {

// The threads run the core's loops and a run's log and streams, never deep
// recursion. The sanitizers' frames are several times larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kTaillePile = std::size_t{8} << 20;
#else
constexpr std::size_t kTaillePile = std::size_t{512} << 10;
#endif

void* Demarrer(void* travail) {
  const std::unique_ptr<std::function<void()>> t(static_cast<std::function<void()>*>(travail));
  try {
    (*t)();
  } catch (...) {
    std::terminate();  // as std::thread
  }
  return nullptr;
}

}  // namespace

TFilSecret::TFilSecret(std::function<void()> travail) {
  void* pile = AllouerSecret(kTaillePile);
  auto t = std::make_unique<std::function<void()>>(std::move(travail));
  pthread_attr_t attributs;
  int erreur = pthread_attr_init(&attributs);
  if (erreur == 0) {
    erreur = pthread_attr_setstack(&attributs, pile, kTaillePile);
    if (erreur == 0) erreur = pthread_create(&Fil, &attributs, Demarrer, t.get());
    pthread_attr_destroy(&attributs);
  }
  if (erreur != 0) {
    LibererSecret(pile);
    throw std::system_error(erreur, std::generic_category(), "pthread_create");
  }
  t.release();  // the thread owns its work now
  Pile = pile;
}

TFilSecret::~TFilSecret() {
  if (joinable()) std::terminate();
}

TFilSecret::TFilSecret(TFilSecret&& autre) noexcept
    : Fil(autre.Fil), Pile(std::exchange(autre.Pile, nullptr)) {}

TFilSecret& TFilSecret::operator=(TFilSecret&& autre) noexcept {
  if (joinable()) std::terminate();
  Fil = autre.Fil;
  Pile = std::exchange(autre.Pile, nullptr);
  return *this;
}

void TFilSecret::join() {
  if (!joinable()) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
  const int erreur = pthread_join(Fil, nullptr);
  if (erreur != 0) throw std::system_error(erreur, std::generic_category(), "pthread_join");
  LibererSecret(std::exchange(Pile, nullptr));  // wiped: whatever the thread left there
}

}  // namespace rzq
