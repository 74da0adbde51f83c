// Type attributes: the one-byte enumerations with their fixed values.
//
// Storage class, qualifier, location, range and base type describe every
// object and function; their numbers are fixed because other parts (and the
// object file) rely on them.
#pragma once

#include <cstdint>

enum storage_class : uint8_t {
    NO_CLASS = 0,
    AUTO_CLASS = 1,
    TYPEDEF_CLASS = 2,
    REGISTER_CLASS = 3,
    EXTERN_CLASS = 4,
    STATIC_CLASS = 5,
};

enum qualifier : uint8_t {
    NO_SQUAL = 0,
    CONST_SQUAL = 1,
    VOLATILE_SQUAL = 2,
};

enum location : uint8_t {
    NO_LOCATION = 0,
    RAM_LOCATION = 1,
    ROM_LOCATION = 2,
};

enum range : uint8_t {
    NO_RANGE = 0,
    NEAR_RANGE = 1,
    FAR_RANGE = 2,
};

enum basetype : uint8_t {
    NO_TYPE = 0,
    CHAR_TYPE = 1,
    UNSIGNED_CHAR_TYPE = 2,
    INT_TYPE = 3,
    SHORT_TYPE = 4,
    UNSIGNED_TYPE = 5,
    UNSIGNED_SHORT_TYPE = 6,
    LONG_TYPE = 7,
    UNSIGNED_LONG_TYPE = 8,
    FLOAT_TYPE = 9,
    DOUBLE_TYPE = 10,
    LONG_DOUBLE_TYPE = 11,
    STRUCT_TYPE = 12,
    LABEL_TYPE = 13,
    VOID_TYPE = 14,
};

// Kind of one element of a declarator list.
enum declarator_type : uint8_t {
    POINTER_DECLARATOR = 0,
    ARRAY_DECLARATOR = 1,
    FUNCTION_DECLARATOR = 2,
};

// Kind of a structure, union or enumeration definition.
enum sue_type : uint8_t {
    SUE_ENUM_TYPE = 0,
    SUE_UNION_TYPE = 1,
    SUE_STRUCT_TYPE = 2,
};

// Kind of a Symbol.
enum symbol_kind : uint8_t {
    ORDINARY_SYMBOL = 0,
    IMPLICIT_SYMBOL = 1,
    UNNAMED_MEMBER_SYMBOL = 2,
    LABEL_SYMBOL = 4,
    BITFIELD_SYMBOL = 5,
    ENUM_CONSTANT_SYMBOL = 6,
};

// Kind of data-memory bank an object is fixed to.
enum bank_type : uint8_t {
    SFR_BANK = 0,
    GPR_BANK = 1,
};

// How a pointer reaches its object; the names match the pcode opcode
// suffixes. Sizes 1, 2, 2 and 3 bytes.
enum pointer_kind_code : uint8_t {
    NOT_A_POINTER = 0,
    RAM8 = 1,
    RAM16 = 2,
    ROM16 = 3,
    ROM24 = 4,
};
