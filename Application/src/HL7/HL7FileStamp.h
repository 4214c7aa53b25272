// What a rule or table file looked like when it was read, so that a later read
// of the same unchanged file can be skipped: device, inode, size, and the
// modification and change times to the nanosecond.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "HostFile.h"

struct HL7FileStamp {
  bool trusted = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime = {0, 0};
  struct timespec ctime = {0, 0};

  // The clock before a read, for Of().
  static struct timespec Now() {
    struct timespec t = {0, 0};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
  }

  // The stamp of an open file about to be read. File clocks run in coarse
  // ticks (or whole seconds on some file systems), so a write just after the
  // read could leave every figure as it was: a file modified less than two
  // seconds before the read is never trusted and is read again next time.
  static HL7FileStamp Of(FILE* file, const struct timespec& readStart) {
    HL7FileStamp s;
    struct stat st;
    if (file == nullptr || ::fstat(fileno(file), &st) != 0) return s;
    s.Take(st);
    s.trusted = st.st_mtim.tv_sec + 2 < readStart.tv_sec;
    return s;
  }

  // True when the file at `path` (a logical path) still matches a trusted stamp.
  bool StillMatches(const std::string& path) const {
    if (!trusted) return false;
    struct stat st;
    if (host::Stat(path, &st) != 0) return false;
    HL7FileStamp now;
    now.Take(st);
    return now.dev == dev && now.ino == ino && now.size == size && now.mtime.tv_sec == mtime.tv_sec &&
           now.mtime.tv_nsec == mtime.tv_nsec && now.ctime.tv_sec == ctime.tv_sec &&
           now.ctime.tv_nsec == ctime.tv_nsec;
  }

 private:
  void Take(const struct stat& st) {
    dev = st.st_dev;
    ino = st.st_ino;
    size = st.st_size;
    mtime = st.st_mtim;
    ctime = st.st_ctim;
  }
};
