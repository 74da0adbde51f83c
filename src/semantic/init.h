// Initializers.
//
// An object of static storage gets its initial value as data: the
// initializer is walked along the object's byte layout (members and elements
// in order, braces entered or elided as C allows) and turned into the
// Symbol's `init_data`, a list of items the object layer writes: runs of
// bytes (scalars little-endian, bit fields packed into their bytes, zero
// fill) and address parts (a symbol, an offset, the low or high byte) that
// become relocations. An automatic local is initialized by code instead:
// one assignment tree per scalar, appended to the statement list.
//
// A string literal initializing a character array is expanded into one
// constant per character (its own storage is then not emitted). An array
// declared without a size takes the number of elements the walk consumed.
//
// An object with storage in this unit is handed on with its data through
// the object sink, which the driver installs (the object layer's
// definition); the front end does not know who receives it.
#pragma once

#include <cstdint>

#include "semantic/types.h"

// Builds s.init_data from s.initializer (nothing when there is none).
void generate_initializer(Symbol* s);
// Appends the assignments that initialize the automatic local s.
void generate_local_initializer(Symbol* s, int32_t line);

// Receives each object the unit defines (a file-level or static object, a
// static parameter's copy) with its initial data (null: none).
using ObjectSink = void (*)(Symbol* object, const List<InitItem>* init_data);
// Installs the sink (null: defined objects go nowhere).
void set_object_sink(ObjectSink sink);
// Hands an object and its data to the sink.
void define_object(Symbol* object, const List<InitItem>* init_data);
