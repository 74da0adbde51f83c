// Structure, union and enumeration tags: member layout and member access.
//
// Layout is packed byte after byte with no alignment; consecutive bit
// fields share a byte while they fit in its 8 bits. Member access turns
// `.` and `->` into pcode: a named variable's member is the same variable
// at a larger offset, other objects are reached through their address.
// Member nodes carry the location and range of the structure object, so
// they always say where the member's bytes are.
#pragma once

#include <cstdint>
#include <string_view>

#include "semantic/pcode.h"
#include "semantic/types.h"

// Declares or completes a tag in the current scope and lays out its
// members. Without a body (null lists) the tag only becomes known.
SueDef* define_tag(std::string_view name, uint8_t kind, OwnedList<Symbol> members = {});
// `struct tag;` or `union tag;` alone, where `referenced` is the tag the
// name found: a tag of an enclosing scope is hidden by a new one declared in
// the current scope, which a later definition in this scope completes.
void declare_tag_forward(const SueDef* referenced);
// The same for an enumeration, with references to its constants.
SueDef* define_enum_tag(std::string_view name, OwnedList<Symbol*> constants);

// The member named `name`, searching unnamed structure and union members
// where they stand; `offset` receives the member's byte offset from the
// start of `sue` (unnamed members' offsets included). Null when absent.
Symbol* find_member(const SueDef* sue, std::string_view name, int32_t* offset = nullptr);

// `x.name` (selector 0) or `x->name` (selector 1).
PcodeNode* member_access(PcodeNode* x, std::string_view name, int selector, int32_t line);
