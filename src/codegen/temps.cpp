// The temporary area and the storage pass. See temps.h for the design.
#include "codegen/temps.h"

#include <string>

#include "codegen/rules.h"
#include "codegen/selector.h"
#include "host/host.h"
#include "semantic/defaults.h"
#include "semantic/ilayer.h"
#include "semantic/pcode.h"
#include "semantic/types.h"
#include "source/position.h"
#include "support/cerror.h"

namespace {

constexpr int AREA_SIZE = 256;
// More bytes in use than this at one time draws a warning.
constexpr int LARGE_USE = 128;
// The reference count of a pinned temporary: no release frees it.
constexpr int32_t PINNED = 0x3FFFFFFF;

struct TemporaryArea {
    Symbol* symbol = nullptr;
    bool used[AREA_SIZE] = {};
    int32_t high_water = 0;
    // The line whose exhaustion was reported last: one report a line.
    int32_t exhausted_line = -1;
};
TemporaryArea area;

void report_at(int32_t line, bool error, const char* text) {
    int32_t saved = current_line();
    set_current_line(line);
    if (error) report_error_text("%s", text);
    else report_warning_text("%s", text);
    set_current_line(saved);
}

// The storage code of the rule chosen for a node and goal.
int16_t storage_code_of(const PcodeNode* node, int goal) {
    int rule = selector_rule(node->state, goal);
    return rule ? grammar_rule(rule).storage : 0;
}

void take_location(PcodeNode* to, const PcodeNode* from) {
    to->loc_symbol = from->loc_symbol;
    to->loc_offset = from->loc_offset;
    to->loc_size = from->loc_size;
}

void set_location(PcodeNode* to, Symbol* symbol, int32_t offset) {
    to->loc_symbol = symbol;
    to->loc_offset = offset;
}

// The bytes of a directly addressed value of a nonterminal; 0 for the
// others.
int32_t location_width(int nt) {
    switch (nt) {
    case NT_loc8: return 1;
    case NT_loc16: return 2;
    case NT_loc24: return 3;
    case NT_loc32: return 4;
    default: return 0;
    }
}

// A rule whose value is its variable (-2) names a location that the parent
// addresses directly; a variable on the software stack cannot be addressed
// so. When such a value is used, the node gets temporary bytes of its own
// and the rule's action leaves a copy of the value there.
bool needs_own_copy(const PcodeNode* node, const Rule& r) {
    const PcodeNode* v = node->kids[0];
    return r.storage == -2 && location_width(r.lhs) > 0 && v && v->op == I_VARIABLE && v->value.symbol &&
           v->value.symbol->storage_class == AUTO_CLASS && !selector_value_discarded(node);
}

}  // namespace

Symbol* tmp_begin_file() {
    area = TemporaryArea{};
    Type t;
    t.storage_class = EXTERN_CLASS;
    t.basetype = UNSIGNED_CHAR_TYPE;
    t.qualifier = NO_SQUAL;
    t.location = RAM_LOCATION;
    t.range = get_ram_range_default();
    Declarator d;
    d.type = ARRAY_DECLARATOR;
    d.count = 0;
    d.range = FAR_RANGE;
    d.location = RAM_LOCATION;
    t.declarator_list.append(d);
    std::string name = host::split_path(current_file_name()).base + "_tmpvar";
    area.symbol = declare_symbol(name, &t, true, true);
    // The object file names the area whole, however long the base name:
    // every file's area is found by its full name at link time.
    if (area.symbol && name.size() > static_cast<std::size_t>(name_length)) area.symbol->name.set_whole(name);
    return area.symbol;
}

Symbol* tmp_area() { return area.symbol; }
int32_t tmp_high_water() { return area.high_water; }

void tmp_allocate(PcodeNode* node, int32_t size) {
    if (node->tmp_refs++ != 0) return;
    int run = 0;
    int end = 0;
    for (int i = 0; i < AREA_SIZE; ++i) {
        run = area.used[i] ? 0 : run + 1;
        if (run == size) {
            end = i + 1;
            break;
        }
    }
    if (size <= 0 || end == 0) {
        // No room: the error is counted (so no object is written) and the
        // node gets a pinned placeholder that nothing frees, so the
        // emitters still have an operand to name.
        if (node->line != area.exhausted_line)
            report_at(node->line, true, "out of temporary storage evaluating expression");
        area.exhausted_line = node->line;
        node->loc_symbol = area.symbol;
        node->loc_offset = 0;
        node->loc_size = size;
        node->tmp_refs = PINNED;
        return;
    }
    for (int i = end - size; i < end; ++i) area.used[i] = true;
    node->loc_symbol = area.symbol;
    node->loc_offset = end - size;
    node->loc_size = size;
    if (end > area.high_water) area.high_water = end;
    if (end > LARGE_USE) report_at(node->line, false, "use of large amount of temporary storage detected");
}

void tmp_release(PcodeNode* node) {
    if (!area.symbol || node->loc_symbol != area.symbol) return;
    if (node->tmp_refs >= PINNED) return;
    if (node->tmp_refs-- >= 2) return;
    for (int32_t i = node->loc_offset; i < node->loc_offset + node->loc_size; ++i) {
        QRN_CHECK(i >= 0 && i < AREA_SIZE && area.used[i], "tmp_storage_map[i]");
        area.used[i] = false;
    }
}

void storage_before_kids(PcodeNode* node, int rule) {
    const int16_t code = grammar_rule(rule).storage;
    switch (code) {
    case -1:
        // The value is computed straight into the destination.
        set_location(node->kids[1], node->kids[0]->value.symbol, node->kids[0]->value.offset);
        set_location(node, node->kids[0]->value.symbol, node->kids[0]->value.offset);
        break;
    case -2: set_location(node, node->kids[0]->value.symbol, node->kids[0]->value.offset); break;
    case -4:
        set_location(node, node->value.symbol, node->value.offset);
        if (node->value.symbol) report_message_text("%s+%d", node->value.symbol->name.c_str(), node->value.offset);
        break;
    case -5: take_location(node->kids[0], node); break;
    case -6: take_location(node->kids[1], node); break;
    case -8:
        // A wide argument is computed straight into the parameter's copy.
        if (node->param && node->param->has_param_copy) set_location(node->kids[0], node->param->param_copy, 0);
        break;
    case -33: {
        PcodeNode* reg = node->kids[0];
        reg->tmp_refs = 1;
        tmp_release(reg);
        break;
    }
    default: break;
    }
}

void storage_after_kids(PcodeNode* node, int rule, PcodeNode* kids[4], int kid_count) {
    const Rule& r = grammar_rule(rule);
    const int16_t code = r.storage;
    if (code == -32) {
        // The compiler temporary stays where it is until its I_FREEREGn;
        // later trees find it through the same node.
        PcodeNode* reg = node->kids[0];
        reg->tmp_refs = PINNED;
        reg->value.symbol = reg->loc_symbol;
        reg->value.offset = reg->loc_offset;
        return;
    }
    for (int i = 0; i < kid_count; ++i) {
        if (code == -7 && kids[i] == node->kids[0]) continue;
        // A kid whose location is its variable (-2) holds temporary bytes
        // only as the copy of an automatic variable (tmp_release ignores
        // other locations).
        int16_t kid_code = storage_code_of(kids[i], r.kid_nonterminals[i]);
        if (kid_code > 0 || kid_code == -7 || kid_code == -2) tmp_release(kids[i]);
    }
    if (code > 0) {
        tmp_allocate(node, code);
    } else if (needs_own_copy(node, r)) {
        tmp_allocate(node, location_width(r.lhs));
    } else if (code == -7) {
        // The node is its kid's value: it takes over the kid's place and
        // its references, so a pinned temporary stays pinned.
        take_location(node, node->kids[0]);
        node->tmp_refs = node->kids[0]->tmp_refs;
    }
}
