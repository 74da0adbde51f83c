// The names of the external arithmetic library: its operand and result
// bytes, and its routines, in the order the compiler declares them. The
// library is part of the target's run-time interface, so the table sits
// with the machine description: the compiler's instruction list declares
// the names as externals before every compilation
// (genDeclareLibrarySymbols), and the simulator lays them out in the same
// order and provides the routines.
#pragma once

inline constexpr const char* arith_library_data[] = {
    "ACCB7",  "ACCB6",  "ACCB5",   "ACCB4",  "ACCB3",  "ACCB2",  "ACCB1",  "ACCB0",  "ACC",    "EXP",
    "AEXP",   "SIGN",   "FPFLAGS", "AARGB7", "AARGB6", "AARGB5", "AARGB4", "AARGB3", "AARGB2", "AARGB1",
    "AARGB0", "AARG",   "BARGB3",  "BARGB2", "BARGB1", "BARGB0", "BARG",   "BEXP",   "TEMPB3", "TEMPB2",
    "TEMPB1", "TEMPB0", "TEMP",    "REMB3",  "REMB2",  "REMB1",  "REMB0",  "CEXP",   "CARGB0", "CARGB1",
    "CARGB2", "CARGB3", "DEXP",    "DARGB0", "DARGB1", "DARGB2", "DARGB3", "EEXP",   "EARGB0", "EARGB1",
    "EARGB2", "EARGB3", "ZARGB0",  "ZARGB1", "ZARGB2", "ZARGB3", "RANDB0", "RANDB1", "RANDB2", "RANDB3",
};

inline constexpr const char* arith_library_routines[] = {
    "FXM0808U", "FXM0808S", "FXD0808U", "FXD0808S", "FXM1616U", "FXM1616S",
    "FXD1616U", "FXD1616S", "FXM3232U", "FXM3232S", "FXD3232U", "FXD3232S",
};
