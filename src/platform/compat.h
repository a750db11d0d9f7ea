// What the web build's libraries (libc++ 13 and the libc of emscripten 3.1.6)
// lack, in one place: <coroutine> lives in std::experimental there, std::from_chars
// has no floating-point overloads, and there is no malloc_trim. Every web
// translation unit includes this first (the build forces it); elsewhere it only
// adds pz::compat::parseDouble, which the desktop tests hold to std::from_chars.
#pragma once
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#define PZ_COMPAT_NO_COROUTINE_HEADER 1
#define PZ_COMPAT_NO_FLOAT_FROM_CHARS 1
#else
#include <coroutine>
#endif

#ifdef __EMSCRIPTEN__
#include <malloc.h>
// A page's heap only grows: there is nothing to hand back to the system.
inline int malloc_trim(size_t) { return 0; }
#endif

namespace pz::compat {

/// std::from_chars for a double in its general format: no leading blanks or
/// '+', no "0x" prefix, "inf" and "nan" accepted, the value untouched and the
/// error set when nothing parses or the number is out of range. strtod is
/// locale-bound, but this build only ever runs in the "C" locale.
inline std::from_chars_result parseDouble(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                     *p == 'n' || *p == 'N'))
    return {first, std::errc::invalid_argument};
  char buf[128];
  size_t n = static_cast<size_t>(last - first);
  if (n >= sizeof buf) n = sizeof buf - 1;  // longer than any number a person writes
  std::memcpy(buf, first, n);
  buf[n] = '\0';
  // strtod would read "0x1p3" as hexadecimal: the general format stops at the x.
  size_t digitsAt = static_cast<size_t>(p - first);
  if (n > digitsAt + 1 && buf[digitsAt] == '0' && (buf[digitsAt + 1] == 'x' || buf[digitsAt + 1] == 'X'))
    buf[digitsAt + 1] = '\0';
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(buf, &end);
  if (end == buf) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - buf);
  // Too large, or so small that nothing but zero is left: out of range.
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return {stop, std::errc::result_out_of_range};
  value = v;
  return {stop, std::errc()};
}

}  // namespace pz::compat

#ifdef PZ_COMPAT_NO_FLOAT_FROM_CHARS
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return pz::compat::parseDouble(first, last, value);
}
}  // namespace std
#endif
