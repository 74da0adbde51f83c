// Start and end of code generation for one translation unit.
//
// The back end's file-wide symbols are declared here before any function is
// compiled: the software-stack top `_stack`, its size `_stksiz`, the
// temporary area "<base>_tmpvar" (an array whose size is only known at the
// end, the largest number of temporary bytes live at once) and the
// processor's system globals. At the end the temporary area is defined in
// the overlay section "_tmpstore", which every object file shares with the
// others at link time, after the pointer entries of the functions whose
// addresses the file took (each a small function of its own).
#include "codegen/codegen.h"
#include "codegen/temps.h"

#include <string>

#include "host/host.h"
#include "codegen/emit.h"
#include "codegen/genlayer.h"
#include "codegen/optasm.h"
#include "machine/mgproc.h"
#include "object/objlayer.h"
#include "semantic/defaults.h"
#include "semantic/function.h"
#include "semantic/ilayer.h"
#include "semantic/pointer_entries.h"
#include "semantic/types.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

// The two software-stack symbols: external bytes of data memory.
Symbol* declare_stack_symbol(std::string_view name, bool array) {
    Type t;
    t.storage_class = EXTERN_CLASS;
    t.basetype = UNSIGNED_CHAR_TYPE;
    t.qualifier = NO_SQUAL;
    t.location = RAM_LOCATION;
    t.range = FAR_RANGE;
    if (array) {
        Declarator d;
        d.type = ARRAY_DECLARATOR;
        t.declarator_list.append(d);
    }
    return declare_symbol(name, &t, true, true);
}

}  // namespace

int codegen_begin() {
    reset_pointer_entries();
    if (!declare_stack_symbol("_stack", true)) return 1;
    if (!declare_stack_symbol("_stksiz", false)) return 1;
    // The QX100 has no banked general-purpose data beyond the near area.
    if (getProcessor() == QX100_ID) set_ram_range_default(NEAR_RANGE);
    if (!tmp_begin_file()) return 1;
    genDeclareSystemGlobals();
    return 0;
}

void codegen_end() {
    // The pointer entries of the functions whose addresses the file took,
    // after all of its functions. A file with errors writes no object.
    if (objActive() && get_error_count() == 0) {
        for (const PointerEntry& p : pointer_entries()) {
            InstructionListGuard list;
            emit_pointer_entry(p.entry, p.function);
            genResolveOperands(p.entry);
            if (get_register_optimizer()) optimizeAsm(p.entry);
            objWalkInstructionList(*genInstructionList());
        }
    }
    Symbol* temporary_area = tmp_area();
    if (!temporary_area || !objActive()) return;
    int message = 0;
    if (!objSection("_tmpstore", UDATA_SECTION, false, true, false, 0, message)) {
        // The temporary area cannot be placed: the object would lack it.
        report_message(message);
        return;
    }
    temporary_area->declarator_list->first()->count = tmp_high_water();
    objVariable(temporary_area, nullptr);
    temporary_area->emitted = 1;
    objSection(nullptr, UDATA_SECTION, false, false, false, 0, message);
}
