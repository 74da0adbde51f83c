// Code generation: the start and end of the back end for one translation
// unit.
#pragma once

// Starts code generation (temporary storage; the QX100 keeps all data near).
void codegen_begin();
// Sizes and emits the temporary area.
void codegen_end();
