// The kinds of section a QX program's contents go into.
//
// Code and constant data live in program memory, variables in data memory;
// a variable with an initial value needs its own kind, since its bytes are
// copied from program memory at start-up. The `#pragma code|idata|udata|
// romdata` directives name these kinds, and the object layer keeps one
// current section of each; the numbers are also the order of the default
// sections in an object file.
#pragma once

enum SectionKind : int {
    CODE_SECTION = 1,     // instructions (program memory)
    IDATA_SECTION = 2,    // initialized variables (data memory)
    UDATA_SECTION = 3,    // uninitialized variables (data memory)
    ROMDATA_SECTION = 4,  // constant data (program memory)
};
