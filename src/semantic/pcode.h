// Intermediate code (pcode): opcodes and trees.
#pragma once

// The name of a pcode opcode ("I_ADD16U" ...), for dumps and abort reports.
const char* pcode_opcode_name(int opcode);
