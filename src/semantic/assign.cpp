// Assignment (see assign.h).
#include "semantic/assign.h"

bool is_assignable(const Type&, const PcodeNode*, bool) { return true; }
PcodeNode* convert_for_assignment(const Type&, PcodeNode* v) { return v; }
PcodeNode* assign(PcodeNode*, PcodeNode* v, bool) { return v; }
PcodeNode* whole_value(PcodeNode* n) { return n; }
