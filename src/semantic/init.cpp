// Initializers (see init.h).
#include "semantic/init.h"

void generate_initializer(Symbol*) {}
void generate_local_initializer(Symbol*, int32_t) {}
