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
