/* A file system that stops answering, for the tests: its root holds, listed in this order,
 *   q1/           whose opendir and readdir block,
 *   p1/q2/        whose getattr blocks (so that even entering it blocks),
 *   q1t/tgt/ and p2/q2t/tgt/, ordinary directories,
 *   eio/          whose opendir fails with an I/O error,
 *   forever/      whose listing never ends (e0, e1, ... without end),
 *   slow/         3,000 subdirectories s0000 ... s2999, each answering a lookup after 100 ms,
 *   d/            10 subdirectories d0 ... d9, each of whose getattr blocks,
 *   lk/           a symbolic link alink to ../q1t, and a directory untyped whose listing tells
 *                 no type, so that the search must look at both.
 * While a lookup waits, the kernel holds every other lookup in the same directory, so q2 has a
 * parent of its own. A blocked call waits until the file named by STALL_RELEASE exists, then
 * answers, as every later one does. Usage: STALL_RELEASE=FILE stall_fs MOUNTPOINT
 */
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fuse.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char *const kDirs[] = {"/",   "/q1",     "/p1",         "/p1/q2", "/q1t",
                                    "/q1t/tgt", "/p2", "/p2/q2t", "/p2/q2t/tgt", "/eio",
                                    "/forever", "/slow", "/d", "/lk", "/lk/untyped"};
static const char kLink[] = "/lk/alink";
enum { kSlowChildren = 3000, kStalledChildren = 10 };

/* Once released, released for good: a call that comes after the file is gone again (the test
 * removed its folder) answers at once. */
static volatile int released;

static void wait_for_release(void) {
  const char *release = getenv("STALL_RELEASE");
  while (!released && release != NULL && access(release, F_OK) != 0) usleep(20000);
  released = 1;
}

/* Whether PATH is "/PARENT/" followed by PREFIX and DIGITS digits forming a number below COUNT. */
static int is_numbered(const char *path, const char *parent_and_prefix, int digits, int count) {
  size_t length = strlen(parent_and_prefix);
  if (strncmp(path, parent_and_prefix, length) != 0 || strlen(path) != length + (size_t)digits)
    return 0;
  int n = 0;
  for (const char *c = path + length; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    n = n * 10 + (*c - '0');
  }
  return n < count;
}

static int is_dir(const char *path) {
  for (size_t i = 0; i < sizeof kDirs / sizeof kDirs[0]; ++i)
    if (strcmp(path, kDirs[i]) == 0) return 1;
  return is_numbered(path, "/slow/s", 4, kSlowChildren) ||
         is_numbered(path, "/d/d", 1, kStalledChildren);
}

static void *stall_init(struct fuse_conn_info *conn, struct fuse_config *cfg) {
  conn->want &= ~FUSE_CAP_READDIRPLUS; /* a listing must not look at each entry */
  cfg->attr_timeout = 0;
  cfg->entry_timeout = 0;
  return NULL;
}

static int stall_getattr(const char *path, struct stat *st, struct fuse_file_info *fi) {
  (void)fi;
  if (strncmp(path, "/p1/q2", 6) == 0 && (path[6] == '\0' || path[6] == '/')) wait_for_release();
  if (strncmp(path, "/d/", 3) == 0) wait_for_release();
  if (strncmp(path, "/slow/", 6) == 0) usleep(100000);
  memset(st, 0, sizeof *st);
  if (strcmp(path, kLink) == 0) {
    st->st_mode = S_IFLNK | 0777;
    st->st_nlink = 1;
    st->st_size = 6;
    return 0;
  }
  if (!is_dir(path)) return -ENOENT;
  st->st_mode = S_IFDIR | 0755;
  st->st_nlink = 2;
  return 0;
}

static int stall_readlink(const char *path, char *target, size_t size) {
  if (strcmp(path, kLink) != 0) return -EINVAL;
  snprintf(target, size, "../q1t");
  return 0;
}

static int stall_opendir(const char *path, struct fuse_file_info *fi) {
  (void)fi;
  if (strcmp(path, "/q1") == 0) wait_for_release();
  if (strcmp(path, "/eio") == 0) return -EIO;
  return is_dir(path) ? 0 : -ENOENT;
}

static int stall_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t offset,
                         struct fuse_file_info *fi, enum fuse_readdir_flags flags) {
  (void)fi;
  (void)flags;
  if (strcmp(path, "/q1") == 0) wait_for_release();
  struct stat st;
  memset(&st, 0, sizeof st);
  st.st_mode = S_IFDIR | 0755;
  char name[32];
  if (strcmp(path, "/forever") == 0) { /* each call goes on where the last one stopped */
    for (off_t i = offset;; ++i) {
      snprintf(name, sizeof name, "e%lld", (long long)i);
      if (fill(buf, name, &st, i + 1, 0) != 0) return 0;
    }
  }
  if (offset != 0) return 0;
  if (strcmp(path, "/slow") == 0) {
    for (int i = 0; i < kSlowChildren; ++i) {
      snprintf(name, sizeof name, "s%04d", i);
      fill(buf, name, &st, 0, 0);
    }
  }
  if (strcmp(path, "/d") == 0) {
    for (int i = 0; i < kStalledChildren; ++i) {
      snprintf(name, sizeof name, "d%d", i);
      fill(buf, name, &st, 0, 0);
    }
  }
  if (strcmp(path, "/lk") == 0) {
    struct stat link;
    memset(&link, 0, sizeof link);
    link.st_mode = S_IFLNK | 0777;
    fill(buf, "alink", &link, 0, 0);
  }
  fill(buf, ".", &st, 0, 0);
  fill(buf, "..", &st, 0, 0);
  size_t length = strlen(path);
  for (size_t i = 1; i < sizeof kDirs / sizeof kDirs[0]; ++i) {
    const char *child = kDirs[i];
    const char *parent_end = strrchr(child, '/');
    size_t parent_length = (size_t)(parent_end - child);
    int below = strcmp(path, "/") == 0 ? parent_length == 0
                                       : parent_length == length && strncmp(child, path, length) == 0;
    /* untyped: listed without a stat, which the kernel passes on as an unknown type */
    if (below) fill(buf, parent_end + 1, strcmp(child, "/lk/untyped") == 0 ? NULL : &st, 0, 0);
  }
  return 0;
}

static const struct fuse_operations kOperations = {
    .init = stall_init,
    .getattr = stall_getattr,
    .readlink = stall_readlink,
    .opendir = stall_opendir,
    .readdir = stall_readdir,
};

int main(int argc, char **argv) { return fuse_main(argc, argv, &kOperations, NULL); }
