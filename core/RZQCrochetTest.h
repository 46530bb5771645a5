// The test seams: the only two ways a test reaches inside production code.
// The programs never set either: unset, a moment costs one predicted branch,
// and a state's access nothing at all.
//
// A moment: TCrochetTest, a test's function called at a chosen point of the
// work. It is a public member named TEST_<moment> of type
// TCrochetTest<void(..)> on the object whose work it interrupts (or on the
// request a free function takes), with a comment that says where it is
// called. The code calls it as a function at that point; a test sets it by
// assignment (a lambda, with its captures) and unsets it by assigning {}. Set
// it or unset it only while the object's work is stopped. Copies share the
// callable. Unset, a call costs one load and a branch that is always
// predicted: a plain function pointer compared with null, no call, no
// argument built beyond the references passed. Keep moments out of per-byte
// loops all the same: put them at a batch's or a step's boundary.
//
// A state: TAccesTest<T>, declared here and defined nowhere in the programs.
// A class whose private state tests must read or write (to check it, or to
// inject a fault) declares friend struct TAccesTest<T> for itself and nothing
// more; the specialisation, with the reads and writes as static functions,
// lives under tests/, next to the tests that use it, and no project library
// includes it. It adds no member, no code and no cost to the class.
//
// These are the only TEST_ names in production code: the moments.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace rzq {

template <class T>
struct TAccesTest;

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
