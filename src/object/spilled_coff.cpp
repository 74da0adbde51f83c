// A COFF object with its bulk spilled (see spilled_coff.h).
//
// Writing follows coffLayout + coffWrite step by step: the counts come from
// the buffers' sizes, coffPlaceParts places the parts, the function line
// pointers become patches, and each part is copied chunk by chunk through
// the writer's frame (coffWriteFile), translating stand-in symbol indexes
// in relocations and applying the patches (sorted by position, later ones
// winning) to the symbol table on the way.
#include "object/spilled_coff.h"

#include <algorithm>
#include <utility>

#include "host/host.h"
#include "object/coff_bytes.h"

namespace {

// A little-endian field of 1, 2 or 4 bytes.
void put_field(uint8_t* at, int width, uint32_t value) {
    // A width of 1 or 2 writes that many bytes; any other width writes four.
    if (width == 1)
        at[0] = static_cast<uint8_t>(value);
    else if (width == 2)
        coff_bytes::set_u16(at, static_cast<uint16_t>(value));
    else
        coff_bytes::set_u32(at, value);
}

}  // namespace

// The default SpillFile has no stream yet, so a small object that never spills never makes a
// temporary file.
SpilledCoff::SpilledCoff(std::string file_name, size_t chunk_bytes)
    : SpilledCoff(std::move(file_name), std::make_unique<SpillFile>(), chunk_bytes) {}

// symbols_ and strings_ are built on *file_, so they rely on file_ being set before them; every
// stream of the object shares that one file.
SpilledCoff::SpilledCoff(std::string file_name, std::unique_ptr<SpillFile> file, size_t chunk_bytes)
    : file_name_(std::move(file_name)),
      file_(std::move(file)),
      chunk_bytes_(chunk_bytes),
      symbols_(*file_, chunk_bytes),
      strings_(*file_, chunk_bytes) {}

// The returned index is the section number that addReloc, addLineno, park and setLinePointer take;
// each section gets its own raw, relocation and line number streams.
size_t SpilledCoff::addSection(const CoffSectionHeader& header) {
    sections_.emplace_back(header, *file_, chunk_bytes_);
    return sections_.size() - 1;
}

void SpilledCoff::addReloc(size_t section, const CoffReloc& r) {
    // One extend per relocation keeps each record whole within a chunk, which writeParts relies on
    // when it rewrites symbol indexes chunk by chunk.
    coff_bytes::encode_reloc(sections_[section].relocs.extend(COFF_RELOC_SIZE), r);
}

void SpilledCoff::addLineno(size_t section, const CoffLineno& l) {
    coff_bytes::encode_lineno(sections_[section].linenos.extend(COFF_LINENO_SIZE), l);
}

// Spills all three streams of the section and frees their buffers; a later append makes new ones.
void SpilledCoff::park(size_t section) {
    Section& s = sections_[section];
    s.raw.park();
    s.relocs.park();
    s.linenos.park();
}

uint32_t SpilledCoff::forwardReference() {
    // The id is the position in resolved_, which holds 0 until resolve; for example, the third
    // call returns stand_in_bit | 2.
    uint32_t id = static_cast<uint32_t>(resolved_.size());
    resolved_.push_back(0);
    return stand_in_bit | id;
}

void SpilledCoff::resolve(uint32_t stand_in, uint32_t index) {
    uint32_t id = stand_in & ~stand_in_bit;
    // Values without the bit, and ids never handed out, are ignored.
    if (isStandIn(stand_in) && id < resolved_.size()) resolved_[id] = index;
}

uint32_t SpilledCoff::addEntry(const CoffEntry& e) {
    // The new entry's index is the count before it is appended.
    uint32_t index = symbolCount();
    coff_bytes::encode_entry(symbols_.extend(COFF_SYMBOL_SIZE), e);
    return index;
}

void SpilledCoff::setField(uint32_t index, int offset, int width, uint32_t value) {
    // For example, index 3 and offset 8 give 3 * COFF_SYMBOL_SIZE + 8 bytes into the symbol
    // stream.
    uint64_t position = static_cast<uint64_t>(index) * COFF_SYMBOL_SIZE + static_cast<uint64_t>(offset);
    if (uint8_t* at = symbols_.buffered(position)) {
        // A buffered entry lies whole in the buffer.
        put_field(at, width, value);
        return;
    }
    // A spilled entry can no longer be changed in place, so the field is recorded and written over
    // the entry as the symbol table is copied out.
    patches_.push_back(Patch{position, value, static_cast<uint8_t>(width)});
}

std::optional<CoffSymbol> SpilledCoff::bufferedEntry(uint32_t index) {
    const uint8_t* at = symbols_.buffered(static_cast<uint64_t>(index) * COFF_SYMBOL_SIZE);
    // Also empty for an entry that exists but has already been spilled.
    if (!at) return std::nullopt;
    return coff_bytes::get_symbol(at);
}

void SpilledCoff::setLinePointer(uint32_t aux_index, size_t section, uint64_t position) {
    // position counts line number records in the section's stream; it becomes a file offset only
    // in layout, once s_lnnoptr is known.
    line_pointers_.push_back(LinePointer{aux_index, static_cast<uint32_t>(section), position});
}

uint32_t SpilledCoff::addString(std::string_view text) {
    // The string table opens with a four-byte length, so the first string is at offset 4; after
    // "ab" and its terminator, the next string is at 7.
    uint32_t offset = static_cast<uint32_t>(4 + strings_.size());
    strings_.append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    *strings_.extend(1) = 0;
    return offset;
}

void SpilledCoff::setSymbolName(CoffSymbol& sym, std::string_view name) {
    coffEncodeName(sym.n_name, name, 7, [this](std::string_view text) { return addString(text); });
}

void SpilledCoff::setSectionName(CoffSectionHeader& header, std::string_view name) {
    coffEncodeName(header.s_name, name, 6, [this](std::string_view text) { return addString(text); });
}

void SpilledCoff::layout() {
    CoffFileHeader& fh = file_header;
    fh.f_timdat = host::timestamp_seconds();
    fh.f_opthdr = static_cast<uint16_t>(COFF_OPT_HEADER_SIZE);
    fh.f_nscns = static_cast<uint16_t>(sections_.size());
    fh.f_nsyms = symbolCount();
    std::vector<CoffSectionHeader*> headers;
    headers.reserve(sections_.size());
    for (size_t n = 0; n < sections_.size(); ++n) {
        CoffSectionHeader& h = sections_[n].header;
        h.s_nreloc = static_cast<uint16_t>(relocCount(n));
        h.s_nlnno = static_cast<uint16_t>(linenoCount(n));
        headers.push_back(&h);
    }
    // This must come before the line pointers below, which read s_lnnoptr as it fills it in.
    coffPlaceParts(fh, headers);
    // For example, position 5 gives s_lnnoptr + 5 * COFF_LINENO_SIZE; this runs before the sort,
    // so any patch it records is ordered with the rest.
    for (const LinePointer& p : line_pointers_)
        setU32(p.aux_index, AUX_X_LNNOPTR,
               static_cast<uint32_t>(sections_[p.section].header.s_lnnoptr + COFF_LINENO_SIZE * p.position));
    line_pointers_.clear();
    // A stable sort keeps equal positions in the order they were recorded, and writeParts applies
    // them in that order, so the later one wins.
    std::stable_sort(patches_.begin(), patches_.end(),
                     [](const Patch& a, const Patch& b) { return a.position < b.position; });
    fh.f_magic = COFF_MAGIC;
}

// Returns the first part that could not be written, or nothing when all were.
std::optional<CoffPart> SpilledCoff::writeParts(std::FILE* f) {
    using namespace coff_bytes;
    std::vector<uint8_t> out;
    // Writes and ends one header part, then empties out so the next header reuses it.
    auto header_part = [&out, f]() {
        bool ok = coffWriteBytes(f, out.data(), out.size()) && coffEndPart(f);
        out.clear();
        return ok;
    };
    put_file_header(out, file_header);
    if (!header_part()) return CoffPart::FileHeader;
    put_opt_header(out, opt_header);
    if (!header_part()) return CoffPart::OptHeader;
    for (const Section& s : sections_) {
        put_section_header(out, s.header);
        if (!header_part()) return CoffPart::SectionHeader;
    }

    for (const Section& s : sections_) {
        if (s.header.s_scnptr == 0 || s.header.s_size == 0) continue;
        // s_size bytes: data beyond them is left out, missing data padded
        // with zeros.
        uint64_t left = s.header.s_size;
        // For example, with s_size 100, a stream of 70 bytes gets 30 zeros, and a stream of 150
        // loses its last 50, since take drops to 0 once left runs out.
        bool ok = s.raw.copyOut([f, &left](uint8_t* data, size_t size, uint64_t) {
            size_t take = static_cast<size_t>(std::min<uint64_t>(size, left));
            left -= take;
            return coffWriteBytes(f, data, take);
        });
        if (ok && left != 0) {
            std::vector<uint8_t> zeros(static_cast<size_t>(left), 0);
            ok = coffWriteBytes(f, zeros.data(), zeros.size());
        }
        if (!ok || !coffEndPart(f)) return CoffPart::RawData;
    }

    for (const Section& s : sections_) {
        if (s.header.s_nreloc == 0) continue;
        // Chunks hold whole relocations: each was appended with one extend.
        bool ok = s.relocs.copyOut([this, f](uint8_t* data, size_t size, uint64_t) {
            for (size_t at = 0; at + COFF_RELOC_SIZE <= size; at += COFF_RELOC_SIZE) {
                uint32_t symndx = get_u32(data + at + 4);
                if (!isStandIn(symndx)) continue;
                uint32_t id = symndx & ~stand_in_bit;
                set_u32(data + at + 4, id < resolved_.size() ? resolved_[id] : 0);
            }
            return coffWriteBytes(f, data, size);
        });
        if (!ok || !coffEndPart(f)) return CoffPart::Relocations;
    }

    for (const Section& s : sections_) {
        if (s.header.s_nlnno == 0) continue;
        bool ok = s.linenos.copyOut(
            [f](uint8_t* data, size_t size, uint64_t) { return coffWriteBytes(f, data, size); });
        if (!ok || !coffEndPart(f)) return CoffPart::LineNumbers;
    }

    if (file_header.f_nsyms != 0) {
        size_t next = 0;
        bool ok = symbols_.copyOut([this, f, &next](uint8_t* data, size_t size, uint64_t position) {
            // Patches are sorted and next carries over between chunks, so each patch is looked at
            // once; for a chunk at 1000 of size 500, a patch at 1200 lands at data + 200.
            for (; next < patches_.size() && patches_[next].position < position + size; ++next) {
                const Patch& p = patches_[next];
                // Entries were appended whole with extend, so a field of an entry never straddles
                // two chunks.
                if (p.position < position || p.position - position + p.width > size) continue;
                put_field(data + (p.position - position), p.width, p.value);
            }
            return coffWriteBytes(f, data, size);
        });
        if (!ok || !coffEndPart(f)) return CoffPart::SymbolTable;
    }

    if (strings_.size() != 0) {
        uint8_t length[4];
        // The length counts its own four bytes.
        set_u32(length, static_cast<uint32_t>(4 + strings_.size()));
        bool ok = coffWriteBytes(f, length, sizeof length) &&
                  strings_.copyOut([f](uint8_t* data, size_t size, uint64_t) { return coffWriteBytes(f, data, size); });
        if (!ok || !coffEndPart(f)) return CoffPart::StringTable;
    }
    return std::nullopt;
}

bool SpilledCoff::write() {
    // Data that could not be spilled is gone: report the first part (in
    // file order) that lost some, before any file is made.
    std::optional<CoffPart> lost;
    // Only the first lost part is kept, in the order of the checks below, which is the file's
    // order.
    auto check = [&lost](const SpillBuffer& b, CoffPart part) {
        if (!lost && b.lost()) lost = part;
    };
    for (const Section& s : sections_) check(s.raw, CoffPart::RawData);
    for (const Section& s : sections_) check(s.relocs, CoffPart::Relocations);
    for (const Section& s : sections_) check(s.linenos, CoffPart::LineNumbers);
    check(symbols_, CoffPart::SymbolTable);
    check(strings_, CoffPart::StringTable);
    if (lost) {
        std::printf(coffPartFailure(*lost), file_name_.c_str());
        return false;
    }
    layout();
    // writeParts runs inside coffWriteFile's frame, and only a result of 1 counts as success.
    return coffWriteFile(file_name_, [this](std::FILE* f) { return writeParts(f); }) == 1;
}
