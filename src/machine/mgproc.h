// The processor table: the QX models the compiler accepts.
//
// A fixed, read-only table answers which model a /P name means, how the model
// is spelled in its predefined macro, which processor type goes into the
// object file and which instruction core the model has. The chosen model is
// one process-wide setting written once by the driver.
#pragma once

#include <cstdint>
#include <string_view>

using ProcessorId = uint8_t;

constexpr ProcessorId QX100_ID = 111;
constexpr ProcessorId QX120_ID = 114;
constexpr ProcessorId default_processor_id = QX120_ID;
constexpr uint8_t QX_CORE_KIND = 2;

// 1 and the id through `id` when `name` (already trimmed) is a model of the
// table, compared without regard to ASCII case; 0 otherwise, `id` untouched.
int procLookup(std::string_view name, ProcessorId* id);
const char* procName(ProcessorId id);
uint8_t procCoreKind(ProcessorId id);
uint16_t procCoffType(ProcessorId id);

void setProcessor(ProcessorId id);
ProcessorId getProcessor();
