// Included first in every file of the browser build. Emscripten's libc++ lacks C++20's
// std::atomic<std::shared_ptr>; the page runs its game on one thread, so a plain slot with the same
// operations is enough.
#pragma once
#include <atomic>
#include <memory>
#include <utility>

namespace std {
template <class T> struct atomic<shared_ptr<T>> {
    atomic() noexcept = default;
    atomic(shared_ptr<T> v) noexcept : _v(std::move(v)) {}
    atomic(const atomic&) = delete;
    atomic& operator=(const atomic&) = delete;
    shared_ptr<T> load(memory_order = memory_order_seq_cst) const noexcept { return _v; }
    void store(shared_ptr<T> v, memory_order = memory_order_seq_cst) noexcept { _v = std::move(v); }
    shared_ptr<T> exchange(shared_ptr<T> v, memory_order = memory_order_seq_cst) noexcept {
        return std::exchange(_v, std::move(v));
    }
    operator shared_ptr<T>() const noexcept { return _v; }

  private:
    shared_ptr<T> _v;
};
} // namespace std

// Nor does it parse floating-point numbers with std::from_chars; strtod does the same for the plain
// decimal and exponent forms the loaders accept.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const std::string text(first, last);
    if (text.empty() || text.front() == '+' || isspace(static_cast<unsigned char>(text.front())))
        return {first, errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const double v = strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - text.c_str()), errc::result_out_of_range};
    value = v;
    return {first + (end - text.c_str()), errc{}};
}
} // namespace std

// And std::bit_cast, which the compiler already has as a builtin.
#include <type_traits>
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std

// Floating-point std::to_chars is missing as well; snprintf gives the same text for the forms used here
// (shortest round trip, fixed and scientific with a precision).
#include <cstdio>
namespace std {
namespace kw_web {
template <class F>
to_chars_result Print(char* first, char* last, const char* format, int precision, F value) {
    const int n = snprintf(first, size_t(last - first), format, precision, double(value));
    if (n < 0 || n >= last - first) return {last, errc::value_too_large};
    return {first + n, errc{}};
}
template <class F> to_chars_result Shortest(char* first, char* last, F value) {
    for (int p = 1; p <= 17; ++p) {
        char buf[64];
        snprintf(buf, sizeof buf, "%.*g", p, double(value));
        if (F(strtod(buf, nullptr)) == value || p == 17) return Print(first, last, "%.*g", p, value);
    }
    return {last, errc::value_too_large};
}
} // namespace kw_web
inline to_chars_result to_chars(char* first, char* last, float value) {
    return kw_web::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return kw_web::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    const char* f = format == chars_format::fixed        ? "%.*f"
                    : format == chars_format::scientific ? "%.*e"
                                                         : "%.*g";
    return kw_web::Print(first, last, f, precision, value);
}
} // namespace std
