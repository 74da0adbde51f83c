// The run harness behind `qxrun`: options, loading, linking, running and
// reporting.
//
//   qxrun [-r] [-t] [-m] [-n N] [-p NAME[:N]]... OBJECT...
//
// The objects are read with the COFF reader, linked (link.h), loaded into a
// reset CPU with the arithmetic traps installed, and run from word 0 until
// `stop`, an error or the instruction limit. What `log` writes goes to the
// standard output as it happens; after a normal stop `-r` prints the result
// and each `-p` the bytes of an object in data or program memory; `-m` dumps data memory at the
// end of any run; `-t` traces every executed instruction on the standard
// error, keeping the program's own output apart. Messages go to the
// standard error, and the exit status says how the run ended.
//
// A HEX file written by qxlink (a file whose first byte is ':') runs alone
// instead of objects: its program memory is loaded as a part is flashed,
// the image description in it gives the arithmetic library's place, and the
// start-up's own copy sets the initial data. It has no symbols, so -p is
// refused.
#pragma once

#include <string>
#include <vector>

namespace qxsim {

constexpr int EXIT_STOPPED = 0;        // the program executed `stop`
constexpr int EXIT_SIM_ERROR = 1;      // a simulation error stopped it
constexpr int EXIT_LIMIT = 2;          // the instruction limit stopped it
constexpr int EXIT_LINK_ERROR = 3;     // an object could not be read or linked
constexpr int EXIT_USAGE = 4;          // the command line was not understood

constexpr unsigned long long DEFAULT_INSTRUCTION_LIMIT = 10'000'000;

// Runs qxrun with the arguments after the program name; returns the exit
// status.
int qxrun_main(const std::vector<std::string>& args);

}  // namespace qxsim
