/* The floors of bench/run: the least system work each job of KELDRIX
 * needs on a board that bench/make_bench_board wrote, with nothing else.
 *
 *   floor use <dir>
 *       reads the listing and FILES.RA, reads each FDB directory and the
 *       directory that holds the areas' directories once, writes FILES.RA
 *       and FILES.RDX to temporaries, flushes them, renames them over the
 *       old ones and flushes the RemoteAccess directory
 *   floor make <dir>
 *       reads FILES.RA, writes a listing of the size of <dir>/KELDRIX.LST
 *       to a temporary and flushes it, keeps the old listing as KELDRIX.BAK
 *       by a hard link, renames the temporary over the listing and flushes
 *       the directory: one flush of a file
 *   floor renum <dir> <first> <last>
 *       renames FDBn.HDR, .IDX and .TXT to FDB(n-1).* for n from <first> to
 *       <last> (every area moves down by one; each target name is free when
 *       its rename happens), writes the listing anew as `make` does without
 *       the hard link, then does the work of `use`
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void die(const char *what, const char *path) {
  fprintf(stderr, "floor: %s %s\n", what, path);
  exit(2);
}

static char *path_of(const char *dir, const char *name) {
  static char paths[8][4096];
  static int next;
  char *path = paths[next++ % 8];
  snprintf(path, 4096, "%s/%s", dir, name);
  return path;
}

/* Reads the whole file; its size goes to *size. */
static char *read_whole(const char *path, size_t *size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) die("open", path);
  struct stat st;
  if (fstat(fd, &st) != 0) die("stat", path);
  char *data = malloc((size_t)st.st_size + 1);
  size_t done = 0;
  while (done < (size_t)st.st_size) {
    ssize_t n = read(fd, data + done, (size_t)st.st_size - done);
    if (n <= 0) die("read", path);
    done += (size_t)n;
  }
  close(fd);
  *size = done;
  return data;
}

/* Creates `path`, writes the bytes and flushes them. */
static void write_flushed(const char *path, const char *data, size_t size) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) die("create", path);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) die("write", path);
    done += (size_t)n;
  }
  if (fdatasync(fd) != 0) die("fdatasync", path);
  close(fd);
}

static void sync_directory(const char *path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) die("fsync", path);
  close(fd);
}

static void rename_or_die(const char *from, const char *to) {
  if (rename(from, to) != 0) die("rename", from);
}

/* Reads every entry of a directory once; answers how many there are. */
static long read_directory(const char *path) {
  DIR *dir = opendir(path);
  if (dir == NULL) die("opendir", path);
  long count = 0;
  while (readdir(dir) != NULL) ++count;
  closedir(dir);
  return count;
}

static void floor_use(const char *dir) {
  char ra[4096], fdb[4096], files[4096];
  snprintf(ra, sizeof ra, "%s/c/RA", dir);
  snprintf(fdb, sizeof fdb, "%s/c/RA/FDB", dir);
  snprintf(files, sizeof files, "%s/c/FILES", dir);
  size_t listing_size, store_size;
  free(read_whole(path_of(dir, "KELDRIX.LST"), &listing_size));
  char *store = read_whole(path_of(ra, "FILES.RA"), &store_size);
  long entries = read_directory(path_of(fdb, "HDR")) + read_directory(path_of(fdb, "IDX")) +
                 read_directory(path_of(fdb, "TXT")) + read_directory(files);
  if (entries < 0) die("count", fdb);
  size_t areas = store_size / 168;
  char *index = malloc(2 * areas + 1);
  for (size_t k = 1; k <= areas; ++k) {
    index[2 * (k - 1)] = (char)(k & 0xFF);
    index[2 * (k - 1) + 1] = (char)(k >> 8);
  }
  write_flushed(path_of(ra, "files.tmp"), store, store_size);
  write_flushed(path_of(ra, "rdx.tmp"), index, 2 * areas);
  rename_or_die(path_of(ra, "files.tmp"), path_of(ra, "FILES.RA"));
  rename_or_die(path_of(ra, "rdx.tmp"), path_of(ra, "FILES.RDX"));
  sync_directory(ra);
  free(store);
  free(index);
}

/* Writes a listing of the old one's size beside it and renames it over it;
 * with `keep`, the old listing is kept as KELDRIX.BAK by a hard link first. */
static void write_listing(const char *dir, int keep) {
  char *listing = path_of(dir, "KELDRIX.LST");
  struct stat st;
  if (stat(listing, &st) != 0) die("stat", listing);
  size_t size = (size_t)st.st_size;
  char *text = malloc(size + 1);
  for (size_t i = 0; i < size; ++i)
    text[i] = (i % 227 == 225) ? '\r' : (i % 227 == 226) ? '\n' : ' ';
  write_flushed(path_of(dir, "KELDRIX.LST.tmp"), text, size);
  if (keep) {
    char *bak_tmp = path_of(dir, "KELDRIX.BAK.tmp");
    unlink(bak_tmp);
    if (link(listing, bak_tmp) != 0) die("link", listing);
    rename_or_die(bak_tmp, path_of(dir, "KELDRIX.BAK"));
  }
  rename_or_die(path_of(dir, "KELDRIX.LST.tmp"), listing);
  sync_directory(dir);
  free(text);
}

static void floor_make(const char *dir) {
  char ra[4096];
  snprintf(ra, sizeof ra, "%s/c/RA", dir);
  size_t store_size;
  free(read_whole(path_of(ra, "FILES.RA"), &store_size));
  write_listing(dir, 1);
}

static void floor_renum(const char *dir, long first, long last) {
  static const char *const kinds[] = {"HDR", "IDX", "TXT"};
  char from[4096], to[4096];
  for (long n = first; n <= last; ++n) {
    for (int k = 0; k < 3; ++k) {
      snprintf(from, sizeof from, "%s/c/RA/FDB/%s/FDB%ld.%s", dir, kinds[k], n, kinds[k]);
      snprintf(to, sizeof to, "%s/c/RA/FDB/%s/FDB%ld.%s", dir, kinds[k], n - 1, kinds[k]);
      rename_or_die(from, to);
    }
  }
  write_listing(dir, 0);
  floor_use(dir);
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "use") == 0) {
    floor_use(argv[2]);
  } else if (argc == 3 && strcmp(argv[1], "make") == 0) {
    floor_make(argv[2]);
  } else if (argc == 5 && strcmp(argv[1], "renum") == 0) {
    floor_renum(argv[2], atol(argv[3]), atol(argv[4]));
  } else {
    fprintf(stderr, "usage: floor use|make <dir> | floor renum <dir> <first> <last>\n");
    return 2;
  }
  return 0;
}
