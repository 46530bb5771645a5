// TCrochetTest: a hook that tests set on an object of production code, to act
// at a chosen point of its work; production never sets it.
//
// Unset, it costs one load and a branch that is always predicted: a plain
// function pointer checked for null, no call. Set, it holds any callable
// without arguments (a lambda with its captures), shared by its copies, and
// calls it through that pointer. Assigning {} unsets it. Set it or unset it
// only while the object's work is stopped.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace rzq {

class TCrochetTest {
 public:
  TCrochetTest() = default;
  template <typename F>
  requires(!std::same_as<std::decay_t<F>, TCrochetTest> && std::invocable<std::decay_t<F>&>)
      TCrochetTest(F&& fonction)  // implicit, so that a test sets it by assignment
      : Contexte(std::make_shared<std::decay_t<F>>(std::forward<F>(fonction))),
        Appel([](void* contexte) { (*static_cast<std::decay_t<F>*>(contexte))(); }) {}

  explicit operator bool() const noexcept { return Appel != nullptr; }
  void operator()() const { Appel(Contexte.get()); }

 private:
  std::shared_ptr<void> Contexte;
  void (*Appel)(void*) = nullptr;
};

}  // namespace rzq
