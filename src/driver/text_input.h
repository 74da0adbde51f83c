// Compiling a source text held in memory: the entry the fuzzer and the corpus
// replay share. The text is written to "input.c" in a work folder and run
// through the same driver entry as the command line, with the diagnostics'
// counts cleared first, so one process can compile many inputs in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes `directory` the current one and the home of "input.c" and of the
// error and object files the compilations write; false when it cannot be
// used. Called once before the first compile_text.
bool prepare_text_input_directory(const std::string& directory);

// Compiles the bytes as "input.c" (quiet, every other setting at its
// default) and returns the exit status the program would end with.
int compile_text(const uint8_t* data, std::size_t size);
