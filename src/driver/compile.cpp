// The road of one source file.
//
// run_compiler reads the command line, and when a source is named,
// compile_source prepares the file names, starts the layers in their fixed
// order with the hooks that connect them (layers.h), runs the parser under
// the recovery point (a catch of AbandonCompilation), finishes the layers
// that were started and releases the compilation. A fatal
// diagnostic before the recovery point exists ends the compilation with only
// the started layers finished. A compilation abandoned by a fatal report or a
// failed consistency check is a failure: no object file is left and the exit
// status is at least 1.
#include "driver/compile.h"

#include <algorithm>
#include <cstdio>

#include "codegen/codegen.h"
#include "codegen/genlayer.h"
#include "driver/layers.h"
#include "driver/options.h"
#include "host/host.h"
#include "machine/mgproc.h"
#include "object/objlayer.h"
#include "parser/parse.h"
#include "semantic/ilayer.h"
#include "source/input.h"
#include "source/position.h"
#include "source/preprocessor.h"
#include "source/token_dump.h"
#include "support/cerror.h"

namespace {

// The names one compilation works with.
struct FileNames {
    std::string starting_directory;
    std::string error;            // as given or derived; relative to the starting directory
    std::string object;           // as given or derived; relative to the source's directory
    std::string source;           // as diagnostics show it
    std::string absolute_source;  // the source's full name
    std::string source_directory;
};

FileNames derive_names(const CommandLine& line) {
    FileNames names;
    names.starting_directory = host::current_directory();
    const std::string& arg = *line.source;
    host::PathParts parts = host::split_path(arg);
    names.error = line.error_name ? *line.error_name : host::join_path(names.starting_directory, parts.base + ".err");
    names.object = line.object_name ? *line.object_name : host::join_path(names.starting_directory, parts.base + ".o");
    names.source = host::has_extension(arg) ? arg : parts.directory + parts.base + ".c";
    names.absolute_source = host::absolute_path(names.source);
    names.source_directory = host::split_path(names.absolute_source).directory;
    return names;
}

// True when `name`, taken relative to `directory`, is the source file itself.
bool denotes_source(const std::string& directory, const std::string& name, const FileNames& names) {
    std::string full = host::absolute_path(host::join_path(directory, name));
    return full == names.absolute_source || host::same_file(full, names.absolute_source);
}

// True when the error file and the object file are one file.
bool same_output(const FileNames& names) {
    std::string error = host::absolute_path(host::join_path(names.starting_directory, names.error));
    std::string object = host::absolute_path(host::join_path(names.source_directory, names.object));
    return error == object || host::same_file(error, object);
}

// Makes the source's directory current for the compilation and restores the
// starting directory on every way out.
class DirectoryChange {
public:
    DirectoryChange(const std::string& from, const std::string& to) : from_(from) { host::change_directory(to); }
    ~DirectoryChange() { host::change_directory(from_); }
    DirectoryChange(const DirectoryChange&) = delete;
    DirectoryChange& operator=(const DirectoryChange&) = delete;

private:
    std::string from_;
};

// Whether a compilation with these options writes an object file: not when
// it only shows the preprocessed tokens (-E) or the function trees (-T).
bool writes_object(const CommandLine& line) { return !line.preprocess_only && !line.dump_functions; }

// Compiles the named source; returns true when the compilation failed
// without that showing in the error count: abandoned (a fatal diagnostic or
// a failed consistency check) or the object file could not be written.
bool compile_source(const CommandLine& line) {
    bool abandoned = false;
    bool write_failed = false;
    bool keep_error_file = false;
    try {
        setProcessor(line.processor);
        FileNames names = derive_names(line);
        set_current_file_name(names.source);

        // Never let an output file overwrite the source.
        if (denotes_source(names.starting_directory, names.error, names)) report_message(103, names.error.c_str());
        if (denotes_source(names.source_directory, names.object, names)) report_message(103, names.object.c_str());
        // Nor the object and the error file each other: one would be written
        // over the other, or deleted as an empty error file. The name given
        // by an option is the one refused.
        if (same_output(names)) report_message(103, (line.error_name ? names.error : names.object).c_str());

        if (!open_error_file(names.error)) report_message(103, names.error.c_str());
        if (host::is_directory(names.absolute_source) || !open_main_source(names.absolute_source))
            report_message(103, names.absolute_source.c_str());

        DirectoryChange directory(names.starting_directory, names.source_directory);
        preprocessor_start(line.macros);
        create_file_scope();
        install_layer_hooks(line.dump_functions);
        // The back end's file-wide symbols: without them no function could be
        // compiled, so a failure is fatal like the other start-up failures.
        if (codegen_begin() != 0) report_message(100);
        genDeclareLibrarySymbols();
        host::remove_file(names.object);
        if (!objInit(names.object, procCoreKind(line.processor), line.processor)) report_message(155);
        objFile(names.absolute_source, 0);

        try {
            if (line.preprocess_only) write_preprocessed_tokens(stdout);
            else parse();
        } catch (const AbandonCompilation&) {
            abandoned = true;
        }

        // Finish. A fatal report raised while finishing ends the finish step.
        // Everything that can still count an error (an open conditional
        // group, the temporary area's section) comes before the object file
        // is written, so a run that exits with errors never leaves one.
        try {
            codegen_end();
            preprocessor_cleanup();
            if (!abandoned && get_error_count() == 0 && writes_object(line)) {
                while (objOpenFileCount() > 0) objEndOfFile();
                if (!objFinish()) write_failed = true;
            }
        } catch (const AbandonCompilation&) {
            abandoned = true;
        }
        if (abandoned) host::remove_file(names.object);
    } catch (const AbandonCompilation&) {
        abandoned = true;
    }
    if (abandoned) keep_error_file = true;
    release_compilation(keep_error_file);
    return abandoned || write_failed;
}

void print_summary() {
    int level = get_warning_level();
    if (level >= 1) std::printf("Errors:    %d\n", get_error_count());
    if (level >= 2) std::printf("Warnings:  %d\n", get_warning_count());
    if (level >= 3) std::printf("Messages:  %d\n", get_message_count());
    std::fflush(stdout);
}

}  // namespace

int run_compiler(const std::vector<std::string>& args) {
    CommandLine line;
    line.quiet = scan_quiet(args);
    if (!line.quiet) print_banner();
    if (args.empty()) {
        print_help();
        return 0;
    }
    OptionsOutcome outcome = read_options(args, line);
    if (outcome == OptionsOutcome::Help) return 0;

    bool failed = outcome == OptionsOutcome::UnknownProcessor;
    if (failed) count_error();
    if (outcome == OptionsOutcome::Compile && line.source) failed = compile_source(line);

    if (!line.quiet) print_summary();
    std::fflush(stdout);
    int status = get_error_count();
    if (failed) status = std::max(status, 1);
    return std::min(status, 255);
}
