#pragma once
// One visitor from several lambdas, for std::visit over the action and event variants.
namespace vantorel {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace vantorel
