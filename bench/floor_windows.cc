// The floor of a search on Windows: given the directories that a run lists, in order, one full
// path per line in a file (UTF-8), changes into each and reads all its entries as the program
// does (SetCurrentDirectoryW, FindFirstFileExW of "*" with the basic information and large
// fetches, FindNextFileW, FindClose) and nothing else. No ranking, no output.
//
// Usage: dirhop_floor_windows LISTFILE
#include <windows.h>

#include <fstream>
#include <iostream>
#include <string>

namespace {

std::wstring toWide(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                              static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: dirhop_floor_windows LISTFILE\n";
    return 2;
  }
  std::ifstream list(argv[1], std::ios::binary);
  if (!list) {
    std::cerr << argv[1] << ": cannot open\n";
    return 2;
  }
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || !SetCurrentDirectoryW(toWide(line).c_str())) continue;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(L"*", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) continue;
    while (FindNextFileW(h, &data)) {
    }
    FindClose(h);
  }
  return 0;
}
