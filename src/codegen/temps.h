// Storage of intermediate values: the per-file temporary area and the
// selector's storage pass.
//
// Values an expression needs between instructions live in data memory: in
// the variables themselves where a rule allows it, otherwise in the
// temporary area "<base>_tmpvar", at most 256 bytes per file, handed out
// first-fit and taken back as soon as the parent node has used them. Every
// tree of every function of the file shares one map, so the area's size is
// the largest number of bytes live at one time anywhere in the file. A
// compiler temporary (I_REGn) is pinned for as long as the translator keeps
// it alive, until its I_FREEREGn.
//
// Each rule has a storage code (codegen/rules.h): a positive number of bytes
// to allocate for the node after its kids, or a negative code saying where
// the value is instead (the destination variable, the parent's location
// passed down, a kid's location taken over ...).
#pragma once

#include <cstdint>

struct PcodeNode;
struct Symbol;

// Declares the temporary area for the file being compiled (its name from
// the source file's base name) and clears the map; null when the
// declaration failed.
Symbol* tmp_begin_file();
// The temporary-area symbol; null before tmp_begin_file.
Symbol* tmp_area();
// The high-water mark: the largest end offset handed out in this file.
int32_t tmp_high_water();

// Gives the node n bytes of the area (or counts another reference when it
// has them already). When no room is left the error is counted and the node
// gets a placeholder location so the emitters still have an operand.
void tmp_allocate(PcodeNode* node, int32_t size);
// Takes back the node's bytes once its last reference is released.
void tmp_release(PcodeNode* node);

// The storage pass's steps for a node derived by a rule.
void storage_before_kids(PcodeNode* node, int rule);
void storage_after_kids(PcodeNode* node, int rule, PcodeNode* kids[4], int kid_count);
