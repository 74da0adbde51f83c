// Start and end of code generation (see codegen.h).
#include "codegen/codegen.h"

#include "machine/mgproc.h"
#include "semantic/defaults.h"

void codegen_begin() {
    // The QX100 has no banked general-purpose data beyond the near area.
    if (getProcessor() == QX100_ID) set_ram_range_default(NEAR_RANGE);
}

void codegen_end() {}
