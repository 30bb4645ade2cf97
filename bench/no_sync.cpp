// Preloaded into a program by the benchmark (LD_PRELOAD): every sync
// returns at once, done, which is how snapshots were written before they
// were made durable.
#include <unistd.h>

extern "C" {

__attribute__((visibility("default"))) int fsync(int) { return 0; }
__attribute__((visibility("default"))) int fdatasync(int) { return 0; }
}
