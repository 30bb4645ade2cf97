// Standard input, output and error as the run found them.
#pragma once

namespace symulacje {

// Gives each of descriptors 0, 1 and 2 that is closed a stand-in, so that
// no file opened later (a snapshot) takes its number and is written as if
// it were standard output. The stand-in is /dev/null opened the other way
// round, so that reading or writing it still fails as a closed descriptor
// does (EBADF) and the run says so.
void hold_standard_descriptors();

}  // namespace symulacje
