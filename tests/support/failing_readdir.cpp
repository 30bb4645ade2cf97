// Preloaded into a program by the tests (LD_PRELOAD): every directory
// listing fails, as one on a failing disk does, with EIO.
#include <dirent.h>

#include <cerrno>

extern "C" {

__attribute__((visibility("default"))) dirent* readdir(DIR*) {
  errno = EIO;
  return nullptr;
}

__attribute__((visibility("default"))) dirent64* readdir64(DIR*) {
  errno = EIO;
  return nullptr;
}
}
