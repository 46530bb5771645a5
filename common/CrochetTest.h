// TCrochetTest: the one way a test acts inside production code at a chosen
// point of its work (a seam); production never sets one.
//
// A seam is a public member named TEST_<moment> of type TCrochetTest<void(..)>
// on the object whose work it interrupts (or on the request a free function
// takes), with a comment that says where it is called. The code calls it as
// a function at that point; a test sets it by assignment (a lambda, with its
// captures) and unsets it by assigning {}. Set it or unset it only while the
// object's work is stopped. Copies share the callable.
//
// Unset, a call costs one load and a branch that is always predicted: a plain
// function pointer compared with null, no call, no argument built beyond the
// references passed. Keep seams out of per-byte loops all the same: put them
// at a batch's or a step's boundary.
//
// Members and functions that only read or write a state for tests (the core's
// TEST_ accessors, which cannot include this header) carry the same TEST_
// prefix; the programs never call them.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace rzq {

template <typename Signature = void()>
class TCrochetTest;

template <typename... Arguments>
class TCrochetTest<void(Arguments...)> {
 public:
  TCrochetTest() = default;
  template <typename F>
  requires(!std::same_as<std::decay_t<F>, TCrochetTest> &&
           std::invocable<std::decay_t<F>&, Arguments...>)
      TCrochetTest(F&& fonction)  // implicit, so that a test sets it by assignment
      : Contexte(std::make_shared<std::decay_t<F>>(std::forward<F>(fonction))),
        Appel([](void* contexte, Arguments... arguments) {
          (*static_cast<std::decay_t<F>*>(contexte))(std::forward<Arguments>(arguments)...);
        }) {}

  explicit operator bool() const noexcept { return Appel != nullptr; }
  // Calls the test's function when one is set; does nothing otherwise.
  void operator()(Arguments... arguments) const {
    if (Appel != nullptr) [[unlikely]]
      Appel(Contexte.get(), std::forward<Arguments>(arguments)...);
  }

 private:
  std::shared_ptr<void> Contexte;
  void (*Appel)(void*, Arguments...) = nullptr;
};

}  // namespace rzq
