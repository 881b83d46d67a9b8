/* The glibc entry points that Debian's libc++, built for glibc, calls and musl does not have: the
   checked forms of a few copy and print functions (their checks are dropped) and the conversions
   with a locale (musl's C library has no locale that changes them). Linked only into the musl
   build (cmake/musl-libcxx.cmake). */
#define _GNU_SOURCE
#include <locale.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

void* __memmove_chk(void* to, const void* from, size_t n, size_t size) {
  (void)size;
  return memmove(to, from, n);
}

wchar_t* __wmemcpy_chk(wchar_t* to, const wchar_t* from, size_t n, size_t size) {
  (void)size;
  return wmemcpy(to, from, n);
}

wchar_t* __wmemmove_chk(wchar_t* to, const wchar_t* from, size_t n, size_t size) {
  (void)size;
  return wmemmove(to, from, n);
}

int __vsnprintf_chk(char* s, size_t n, int flag, size_t size, const char* format, va_list ap) {
  (void)flag, (void)size;
  return vsnprintf(s, n, format, ap);
}

int __vasprintf_chk(char** s, int flag, const char* format, va_list ap) {
  (void)flag;
  return vasprintf(s, format, ap);
}

int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list ap) {
  (void)flag;
  return vfprintf(stream, format, ap);
}

int __fprintf_chk(FILE* stream, int flag, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int written = __vfprintf_chk(stream, flag, format, ap);
  va_end(ap);
  return written;
}

long long strtoll_l(const char* s, char** end, int base, locale_t locale) {
  (void)locale;
  return strtoll(s, end, base);
}

unsigned long long strtoull_l(const char* s, char** end, int base, locale_t locale) {
  (void)locale;
  return strtoull(s, end, base);
}
