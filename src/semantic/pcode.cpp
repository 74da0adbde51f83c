// Intermediate code (pcode). The opcode table arrives with the type model;
// until then every opcode is named by its number's absence.
#include "semantic/pcode.h"

const char* pcode_opcode_name(int) { return "I_UNKNOWN"; }
