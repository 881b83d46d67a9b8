#include "platform/windows/text.h"

#include <windows.h>

#include <algorithm>

namespace dirhop {
namespace {

bool isAscii(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

std::string narrow(std::wstring_view wide, unsigned codePage) {
  if (wide.empty()) return {};
  int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(codePage, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring widen(std::string_view bytes, unsigned codePage) {
  if (bytes.empty()) return {};
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), size, out.data(), n);
  return out;
}

}  // namespace

std::wstring toWide(std::string_view utf8) { return widen(utf8, CP_UTF8); }

std::string toUtf8(std::wstring_view wide) { return narrow(wide, CP_UTF8); }

unsigned outputCodePage() {
  unsigned codePage = GetConsoleOutputCP();
  return codePage != 0 ? codePage : GetACP();
}

// Every code page of a console holds ASCII as it is. A round trip, rather than the converter's
// "default character used" flag, because some code pages refuse that flag, and a best-fit mapping
// (é to e) passes it unnoticed.
bool fitsCodePage(std::wstring_view text, unsigned codePage) {
  if (isAscii(text)) return true;
  return widen(narrow(text, codePage), codePage) == text;
}

bool toCodePage(std::string_view utf8, unsigned codePage, std::string& out) {
  std::wstring wide = toWide(utf8);
  out = codePage == CP_UTF8 ? std::string(utf8) : narrow(wide, codePage);
  return fitsCodePage(wide, codePage);
}

}  // namespace dirhop
