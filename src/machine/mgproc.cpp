// The processor table (see mgproc.h). An id outside the table is a failed
// consistency check: ids only come from procLookup and the default.
#include "machine/mgproc.h"

#include <iterator>

#include "support/cerror.h"

namespace {

// One model: the /P name, its id, its instruction core and the processor type written to the
// object file.
struct ProcessorRow {
    const char* name;
    ProcessorId id;
    uint8_t core_kind;
    uint16_t coff_type;
};

constexpr ProcessorRow processor_table[] = {
    {"QX100", 111, QX_CORE_KIND, 0x5100}, {"QX101", 112, QX_CORE_KIND, 0x5101},
    {"QX110", 113, QX_CORE_KIND, 0x5110}, {"QX120", 114, QX_CORE_KIND, 0x5120},
    {"QX200", 115, QX_CORE_KIND, 0x5200}, {"QX210", 116, QX_CORE_KIND, 0x5210},
    {"QX211", 117, QX_CORE_KIND, 0x5211}, {"QX220", 118, QX_CORE_KIND, 0x5220},
    {"QX230", 119, QX_CORE_KIND, 0x5230}, {"QX102", 120, QX_CORE_KIND, 0x5102},
    {"QX112", 121, QX_CORE_KIND, 0x5112},
};
// Guards the row count; adding a model means changing this count as well.
static_assert(std::size(processor_table) == 11);

// Process-wide; starts as QX120 (id 114) until the driver calls setProcessor.
ProcessorId current_processor = default_processor_id;

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case is ignored only for ASCII letters (fold); lengths must match first, so "QX12" never matches
// "QX120".
bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Linear search over the rows; an id without a row fails the consistency check.
const ProcessorRow& row_of(ProcessorId id) {
    for (const ProcessorRow& row : processor_table)
        if (row.id == id) return row;
    internal_check("0", "mgproc", __LINE__);
}

}  // namespace

// The first matching row wins; for example "qx120" sets *id to 114 and returns 1.
int procLookup(std::string_view name, ProcessorId* id) {
    for (const ProcessorRow& row : processor_table) {
        if (equal_folded(name, row.name)) {
            *id = row.id;
            return 1;
        }
    }
    return 0;
}

const char* procName(ProcessorId id) { return row_of(id).name; }
uint8_t procCoreKind(ProcessorId id) { return row_of(id).core_kind; }
uint16_t procCoffType(ProcessorId id) { return row_of(id).coff_type; }

// Stores the id without looking it up; procName and the other accessors fail later if it has no
// row.
void setProcessor(ProcessorId id) { current_processor = id; }
ProcessorId getProcessor() { return current_processor; }
