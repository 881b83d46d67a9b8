// The floor of a search: given the directories that a run of z_subprg listed, in order, one per
// line in a file, changes into each by its full path and reads all its entries with the C
// library's directory stream (chdir, opendir of ".", readdir, closedir; fstatat only for a visible
// entry whose type is a link or unknown) and nothing else. No ranking, no output: the time the
// system needs. (On Linux the search itself reads the raw entries of "." with getdents64, which
// spares the stream's own checks and buffer; the getdents mode below is the raw floor.)
//
// Usage: dirhop_floor LISTFILE [--count]   (--count prints listings, entries and lookups on stderr)
//        dirhop_floor LISTFILE --getdents  the raw system-call floor: for each directory only
//                                          open(path) and getdents64 into a 1 MB buffer, no chdir,
//                                          no library buffer, no lookups (Linux)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: dirhop_floor LISTFILE [--count]\n", stderr);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(st.st_size) + 1));
  size_t have = 0;
  while (have < static_cast<size_t>(st.st_size)) {
    ssize_t n = read(fd, text + have, static_cast<size_t>(st.st_size) - have);
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  close(fd);
  text[have] = '\0';

  long listings = 0, entries = 0, lookups = 0, directories = 0;
  char* line = text;
#ifdef __linux__
  if (argc > 2 && std::strcmp(argv[2], "--getdents") == 0) {
    static char buffer[1 << 20];
    while (*line != '\0') {
      char* end = std::strchr(line, '\n');
      if (end != nullptr) *end = '\0';
      int dir = *line != '\0' ? open(line, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
      if (dir >= 0) {
        while (syscall(SYS_getdents64, dir, buffer, sizeof buffer) > 0) {
        }
        close(dir);
      }
      if (end == nullptr) break;
      line = end + 1;
    }
    return 0;
  }
#endif
  while (*line != '\0') {
    char* end = std::strchr(line, '\n');
    if (end != nullptr) *end = '\0';
    if (*line != '\0' && chdir(line) == 0) {
      if (DIR* dir = opendir(".")) {
        ++listings;
        int dfd = dirfd(dir);
        while (const dirent* e = readdir(dir)) {
          ++entries;
          if (e->d_name[0] == '.') continue;
          bool isDirectory = e->d_type == DT_DIR;
          if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat target;
            ++lookups;
            isDirectory = fstatat(dfd, e->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
          }
          directories += isDirectory;
        }
        closedir(dir);
      }
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  if (argc > 2 && std::strcmp(argv[2], "--count") == 0) {
    std::fprintf(stderr, "listings %ld entries %ld lookups %ld directories %ld\n", listings, entries,
                 lookups, directories);
  }
  return 0;
}
