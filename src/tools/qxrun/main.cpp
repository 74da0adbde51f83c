// qxrun: links QX objects with the run harness and runs them on the
// simulator (see sim/harness.h for the options and exit statuses).
#include <cstdio>
#include <string>
#include <vector>

#include "sim/harness.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = qxsim::qxrun_main(args);
    std::fflush(stdout);
    return status;
}
