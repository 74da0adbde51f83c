// Function definitions (see function.h).
#include "semantic/function.h"

#include "semantic/ilayer.h"

namespace {
bool context_optimization = true;
bool register_optimizer = true;
}  // namespace

void set_context_optimization(bool on) { context_optimization = on; }
void set_register_optimizer(bool on) { register_optimizer = on; }
bool get_context_optimization() { return context_optimization; }
bool get_register_optimizer() { return register_optimizer; }

namespace {
Type current_return_type;
}  // namespace

Symbol* begin_function_definition(std::string_view name, const Type& declaration, int32_t line) {
    (void)line;
    Type t = copy_type(declaration);
    Symbol* s = declare_symbol(name, &t, true, true);
    s->declared_only = 0;
    return s;
}
void declare_parameters(Symbol*) {}
void end_function_definition(Symbol*, int32_t) {}
int parameter_count(const Symbol*) { return 0; }
const Type& return_type() { return current_return_type; }
List<Symbol*>* used_labels() { return nullptr; }
void add_used_label(Symbol*) {}
std::string parameter_copy_name(std::string_view function, int k) {
    return std::string(function) + "_param" + std::to_string(k);
}
