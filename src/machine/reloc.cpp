// Names of the relocation kinds (see reloc.h), for listings and dumps.
#include "machine/reloc.h"

// The gaps in the numbering (8, 9, 11) and any other unlisted kind give null, so a caller printing
// the result has to allow for it.
const char* relocKindName(uint16_t kind) {
    switch (kind) {
        case RELOCT_CALL: return "CALL";
        case RELOCT_GOTO: return "GOTO";
        case RELOCT_HIGH: return "HIGH";
        case RELOCT_LOW: return "LOW";
        case RELOCT_P: return "P";
        case RELOCT_BANKSEL: return "BANKSEL";
        case RELOCT_PAGESEL: return "PAGESEL";
        case RELOCT_FILEREG: return "FILEREG";
        case RELOCT_MOVLR: return "MOVLR";
        case RELOCT_MOVLB: return "MOVLB";
        default: return nullptr;
    }
}
