#pragma once
// A copyable callable wrapper for the blocks called on every render cycle. It does what
// std::function does for them, but its invoker is a plain function pointer taking the arguments by
// value: libstdc++'s invoker takes every argument by reference, so each call stores all the scalars
// to memory and loads them back. Callables up to kInlineSize bytes live inside the wrapper; bigger
// ones go on the heap when the wrapper is built or copied, never when it is called.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

template <class Signature>
class AURenderFunction;

template <class R, class... Args>
class AURenderFunction<R(Args...)> {
    // Room for a few pointers, a shared_ptr or a std::function; the whole wrapper is one cache line.
    static constexpr std::size_t kInlineSize = 48;
    enum class Op { copy, move, destroy };
    using Invoke = R (*)(void*, Args...);
    using Manage = void (*)(Op, void* to, void* from);

    template <class F>
    static constexpr bool kInline = sizeof(F) <= kInlineSize && alignof(F) <= alignof(std::max_align_t) &&
                                    std::is_nothrow_move_constructible_v<F>;

    template <class F>
    static R call(F& f, Args... args) {
        if constexpr (std::is_void_v<R>) std::invoke(f, std::forward<Args>(args)...);
        else return std::invoke(f, std::forward<Args>(args)...);
    }
    template <class F>
    static R invokeInline(void* s, Args... args) { return call(*static_cast<F*>(s), std::forward<Args>(args)...); }
    template <class F>
    static R invokeHeap(void* s, Args... args) { return call(**static_cast<F**>(s), std::forward<Args>(args)...); }
    // The empty wrapper's invoker: calling it fails as std::function does, without a test on every call.
    static R invokeEmpty(void*, Args...) { throw std::bad_function_call(); }

    template <class F>
    static void manageInline(Op op, void* to, void* from) {
        if (op == Op::copy) ::new (to) F(*static_cast<const F*>(from));
        else if (op == Op::move) {
            ::new (to) F(std::move(*static_cast<F*>(from)));
            static_cast<F*>(from)->~F();
        } else static_cast<F*>(to)->~F();
    }
    template <class F>
    static void manageHeap(Op op, void* to, void* from) {
        if (op == Op::copy) ::new (to) F*(new F(**static_cast<F* const*>(from)));
        else if (op == Op::move) ::new (to) F*(*static_cast<F**>(from));
        else delete *static_cast<F**>(to);
    }

    template <class F>
    static bool isNull(const F& f) {
        if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) return f == nullptr;
        else if constexpr (requires { typename F::result_type; f == nullptr; }) return f == nullptr;  // std::function
        else return false;
    }

    void moveFrom(AURenderFunction& o) noexcept {
        invoke_ = std::exchange(o.invoke_, &invokeEmpty);
        manage_ = std::exchange(o.manage_, nullptr);
        if (manage_) manage_(Op::move, storage_, o.storage_);
    }

public:
    using result_type = R;

    AURenderFunction() noexcept {}
    AURenderFunction(std::nullptr_t) noexcept {}

    template <class F, class D = std::decay_t<F>>
        requires(!std::is_same_v<D, AURenderFunction> && std::is_invocable_r_v<R, D&, Args...>)
    AURenderFunction(F&& f) {
        static_assert(std::is_copy_constructible_v<D>, "a render block must be copyable");
        if (isNull(f)) return;
        if constexpr (kInline<D>) {
            ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
            invoke_ = &invokeInline<D>;
            manage_ = &manageInline<D>;
        } else {
            ::new (static_cast<void*>(storage_)) D*(new D(std::forward<F>(f)));
            invoke_ = &invokeHeap<D>;
            manage_ = &manageHeap<D>;
        }
    }

    AURenderFunction(const AURenderFunction& o) : invoke_(o.invoke_), manage_(o.manage_) {
        if (manage_) manage_(Op::copy, storage_, const_cast<unsigned char*>(o.storage_));
    }
    AURenderFunction(AURenderFunction&& o) noexcept { moveFrom(o); }
    ~AURenderFunction() { reset(); }

    // Every assignment builds first and replaces after, so a throwing copy leaves the target intact.
    AURenderFunction& operator=(const AURenderFunction& o) {
        if (this != &o) *this = AURenderFunction(o);
        return *this;
    }
    AURenderFunction& operator=(AURenderFunction&& o) noexcept {
        if (this != &o) {
            reset();
            moveFrom(o);
        }
        return *this;
    }
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, AURenderFunction> &&
                 std::is_constructible_v<AURenderFunction, F>)
    AURenderFunction& operator=(F&& f) {
        return *this = AURenderFunction(std::forward<F>(f));
    }
    AURenderFunction& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    R operator()(Args... args) const {
        return invoke_(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

    explicit operator bool() const noexcept { return manage_ != nullptr; }
    friend bool operator==(const AURenderFunction& f, std::nullptr_t) noexcept { return !f; }

private:
    void reset() noexcept {
        if (manage_) manage_(Op::destroy, storage_, nullptr);
        invoke_ = &invokeEmpty;
        manage_ = nullptr;
    }

    // The invoker first: a holder that puts its other hot fields before the wrapper keeps the
    // invoker and a small callable in the same cache line as them.
    Invoke invoke_ = &invokeEmpty;
    Manage manage_ = nullptr;
    alignas(std::max_align_t) unsigned char storage_[kInlineSize];
};
