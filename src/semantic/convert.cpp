// Implicit arithmetic conversions (see convert.h).
#include "semantic/convert.h"

int arithmetic_conversion_opcode(uint8_t, uint8_t) { return 0; }
int constant_opcode(uint8_t) { return I_NOP; }
PcodeNode* convert_arithmetic(const Type&, PcodeNode* n) { return n; }
PcodeNode* convert_arithmetic(uint8_t, PcodeNode* n) { return n; }
void usual_conversion(PcodeNode*&, PcodeNode*&) {}
