// The run harness behind `qxrun` (see harness.h).
#include "sim/harness.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "object/coff_read.h"
#include "sim/cpu.h"
#include "sim/hex.h"
#include "sim/link.h"

namespace qxsim {

namespace {

// A -p request; a count of -1 asks for the symbol's own size.
struct PrintRequest {
    std::string name;
    long count = -1;  // -1: the symbol's size
};

struct Options {
    bool print_result = false;
    bool trace = false;
    bool dump_memory = false;
    unsigned long long limit = DEFAULT_INSTRUCTION_LIMIT;
    std::vector<PrintRequest> prints;
    std::vector<std::string> objects;
};

constexpr const char* usage_text = "usage: qxrun [-r] [-t] [-m] [-n N] [-p NAME[:N]]... OBJECT...";

// Base 0 accepts hex with 0x and octal with a leading 0: "0x10" gives 16 and "010" gives 8. A
// leading '-' is refused, since strtoull would accept it and wrap. Trailing text such as "12k", or
// an out-of-range value, fails.
bool parse_number(const std::string& text, unsigned long long& value) {
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end != nullptr && *end == '\0';
}

int usage(const std::string& problem) {
    std::fprintf(stderr, "qxrun: %s\n%s\n", problem.c_str(), usage_text);
    return EXIT_USAGE;
}

// Reads the options; returns -1 when they are usable, else the exit status.
int parse_options(const std::vector<std::string>& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An argument without a leading dash, or a lone "-", is taken as an object file.
        if (arg.size() < 2 || arg[0] != '-') {
            options.objects.push_back(arg);
            continue;
        }
        char letter = arg[1];
        // Flags stand alone: "-rt" is not split and is reported as an unknown option.
        if ((letter == 'r' || letter == 't' || letter == 'm') && arg.size() == 2) {
            if (letter == 'r') options.print_result = true;
            if (letter == 't') options.trace = true;
            if (letter == 'm') options.dump_memory = true;
            continue;
        }
        if (letter != 'n' && letter != 'p') return usage("unknown option '" + arg + "'");
        // The value may be attached, as in "-n100", or be the next argument, as in "-n 100".
        std::string value = arg.substr(2);
        if (value.empty()) {
            if (i + 1 == args.size()) return usage(std::string("option -") + letter + " needs a value");
            value = args[++i];
        }
        if (letter == 'n') {
            if (!parse_number(value, options.limit)) return usage("bad instruction limit '" + value + "'");
            continue;
        }
        PrintRequest request;
        // The last colon splits the name from the count, so a name may itself contain colons;
        // without a colon, the whole value is the name.
        size_t colon = value.rfind(':');
        request.name = value.substr(0, colon);
        if (colon != std::string::npos) {
            unsigned long long count = 0;
            // The count must be between 1 and DATA_BYTES, 4096.
            if (!parse_number(value.substr(colon + 1), count) || count == 0 || count > DATA_BYTES)
                return usage("bad byte count in '-p " + value + "'");
            request.count = static_cast<long>(count);
        }
        if (request.name.empty()) return usage("option -p needs a symbol name");
        options.prints.push_back(request);
    }
    if (options.objects.empty()) return usage("no object file");
    return -1;
}

void dump_data_memory(const Cpu& cpu) {
    std::printf("data memory (rows with a byte other than 0):\n");
    const uint8_t* data = cpu.data_memory();
    // The dump walks rows of 16 bytes over the full data address, printed as three hex digits;
    // rows that hold only zeros are left out.
    for (int row = 0; row < DATA_BYTES; row += 16) {
        bool any = false;
        for (int i = 0; i < 16; ++i) any = any || data[row + i] != 0;
        if (!any) continue;
        std::printf("%03x:", row);
        for (int i = 0; i < 16; ++i) std::printf(" %02x", data[row + i]);
        std::printf("\n");
    }
}

// Runs the linked image; returns the exit status.
int run_image(const LinkedImage& image, const Options& options) {
    Cpu cpu;
    // Every word is set, so opcodes are decoded for all 65536 addresses. Traps are marked
    // afterwards, because set_word would replace a mark.
    for (int address = 0; address < PROGRAM_WORDS; ++address)
        cpu.set_word(static_cast<uint16_t>(address), image.program[address]);
    for (uint16_t address : image.trap_addresses) cpu.mark_trap(address);
    // reset keeps program memory but clears data memory, so the data image is loaded after it;
    // only nonzero bytes need writing.
    cpu.reset();
    for (int address = 0; address < DATA_BYTES; ++address)
        if (image.data[address] != 0) cpu.set_data(static_cast<uint16_t>(address), image.data[address]);
    cpu.set_multiplier(image.has_multiplier);
    // The copy lives in this frame for the whole run, so the handler's context pointer stays
    // valid.
    ArithmeticLayout layout = image.arithmetic;
    cpu.set_trap_handler(arithmetic_trap_handler, &layout);
    cpu.set_log_stream(stdout);
    if (options.trace) cpu.set_trace(stderr);

    StopKind stop = cpu.run(options.limit);
    int status = EXIT_STOPPED;
    if (stop == StopKind::Stop) {
        if (options.print_result) {
            unsigned result = cpu.w();
            // A 16-bit result takes W as the low byte and the FSR1 register as the high byte: W
            // 0x34 and FSR1 0x12 print 4660.
            if (image.result_bits == 16) result |= unsigned{cpu.data(REG_FSR1)} << 8;
            std::printf("result: %u\n", result);
        }
        for (const PrintRequest& request : options.prints) {
            // qxrun_main checked every name before the run, and HEX runs have no requests, so at()
            // finds the symbol.
            const LinkedSymbol& symbol = image.symbols.at(request.name);
            if (symbol.is_code) continue;  // reported before the run
            long count = request.count > 0 ? request.count : symbol.size;
            std::printf("%s:", request.name.c_str());
            for (long i = 0; i < count; ++i) {
                // at serves data symbols. Byte i of a program symbol is in word address + i / 2: i
                // = 3 reads the high byte of word address + 1.
                uint32_t at = symbol.address + static_cast<uint32_t>(i);
                // Program memory holds two bytes a word, the even byte low.
                unsigned byte = symbol.in_program
                                    ? (cpu.word(static_cast<uint16_t>(symbol.address + static_cast<uint32_t>(i) / 2)) >>
                                       (i % 2 != 0 ? 8 : 0)) & 0xFF
                                    : cpu.data(static_cast<uint16_t>(at));
                std::printf(" %02x", byte);
            }
            std::printf("\n");
        }
    } else {
        // stdout is flushed first, so the program's log output comes before the stop message on
        // stderr.
        std::fflush(stdout);
        if (stop == StopKind::Limit) {
            std::fprintf(stderr, "qxrun: %s at 0x%04x\n", cpu.message().c_str(), cpu.stop_address());
            status = EXIT_LIMIT;
        } else {
            std::fprintf(stderr, "qxrun: error at 0x%04x: %s\n", cpu.stop_address(), cpu.message().c_str());
            status = EXIT_SIM_ERROR;
        }
    }
    // The dump follows every kind of stop.
    if (options.dump_memory) dump_data_memory(cpu);
    std::fflush(stdout);
    return status;
}

// True when the file reads as HEX text (its first byte is a colon).
bool is_hex_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    // Only the first byte decides; the whole file is then read in binary mode.
    if (!in || in.peek() != ':') return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    return true;
}

// Runs a HEX file written by qxlink: program memory exactly as flashed.
int run_hex(const std::string& path, const std::string& text, const Options& options) {
    // A HEX image has no symbols and must be the only file, so other files and -p are refused.
    if (options.objects.size() != 1) return usage("a HEX file runs alone, without other files");
    if (!options.prints.empty()) return usage("-p needs the objects: a HEX file has no symbols");
    std::vector<uint16_t> program;
    std::string error;
    LinkedImage image;
    if (!read_hex(text, program, error) || !image_from_program(program, image, error)) {
        std::fprintf(stderr, "qxrun: %s: %s\n", path.c_str(), error.c_str());
        return EXIT_LINK_ERROR;
    }
    return run_image(image, options);
}

}  // namespace

int qxrun_main(const std::vector<std::string>& args) {
    Options options;
    int status = parse_options(args, options);
    // -1 means the options are usable; any other value is already the exit status.
    if (status >= 0) return status;
    // Any HEX path sends the run to run_hex, which refuses it unless it is the only file.
    for (const std::string& path : options.objects) {
        std::string text;
        if (is_hex_file(path, text)) return run_hex(path, text, options);
    }

    // All objects are read before linking; the first one that fails to read ends the run.
    std::vector<Coff> objects(options.objects.size());
    for (size_t i = 0; i < options.objects.size(); ++i) {
        std::string error;
        if (!coffRead(options.objects[i], objects[i], error)) {
            std::fprintf(stderr, "qxrun: %s\n", error.c_str());
            return EXIT_LINK_ERROR;
        }
    }
    LinkedImage image;
    std::string errors;
    if (!link_objects(objects, options.objects, image, errors)) {
        size_t start = 0;
        // Each newline-ended line of the link errors is printed with its own prefix.
        for (size_t end; (end = errors.find('\n', start)) != std::string::npos; start = end + 1)
            std::fprintf(stderr, "qxrun: link error: %s\n", errors.substr(start, end - start).c_str());
        return EXIT_LINK_ERROR;
    }
    // Print requests are checked against the linked symbols before the run: an unknown name is a
    // usage error, and a code symbol only draws a warning.
    for (const PrintRequest& request : options.prints) {
        auto found = image.symbols.find(request.name);
        if (found == image.symbols.end())
            return usage("-p: no symbol '" + request.name + "' in the program");
        // Code has no bytes of an object to show; the run goes on.
        if (found->second.is_code)
            std::fprintf(stderr, "qxrun: -p: '%s' is code, not an object\n", request.name.c_str());
    }
    return run_image(image, options);
}

}  // namespace qxsim
