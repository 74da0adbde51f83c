// Spill buffers (see spill.h).
//
// The file is one stdio stream opened for update. Writes always go to its
// end, whose offset is counted here rather than asked of the stream; a read
// seeks to its chunk, and the first write after a read seeks back to the
// end, since a stream may not switch between reading and writing without a
// seek. Offsets go through fseek's long, checked to fit.
#include "object/spill.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

SpillFile::SpillFile(std::FILE* file) : file_(file) {
    if (!file_) failed_ = true;
}

SpillFile::~SpillFile() {
    if (file_) std::fclose(file_);
}

bool SpillFile::write(const uint8_t* data, size_t size, uint64_t& offset) {
    if (failed_) return false;
    if (!file_) {
        file_ = std::tmpfile();
        if (!file_) {
            failed_ = true;
            return false;
        }
    }
    if (!writing_) {
        if (std::fseek(file_, 0, SEEK_END) != 0) {
            failed_ = true;
            return false;
        }
        writing_ = true;
    }
    if ((size != 0 && std::fwrite(data, 1, size, file_) != size) || std::ferror(file_)) {
        failed_ = true;
        return false;
    }
    offset = size_;
    size_ += size;
    return true;
}

bool SpillFile::read(uint64_t offset, uint8_t* data, size_t size) {
    if (failed_ || !file_ || offset + size > size_) return false;
    // The seek also hands the bytes still in the stream's buffer to the
    // file, so a write that failed late fails here - or failed already when
    // someone flushed every stream, which leaves the stream's error mark.
    if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 || std::ferror(file_) ||
        (size != 0 && std::fread(data, 1, size, file_) != size)) {
        failed_ = true;
        return false;
    }
    writing_ = false;
    return true;
}

SpillBuffer::SpillBuffer(SpillFile& file, size_t capacity) : file_(file), capacity_(capacity == 0 ? 1 : capacity) {}

void SpillBuffer::spill() {
    if (used_ == 0) return;
    uint64_t offset = 0;
    // After a failure the bytes are dropped but still counted, so positions
    // (and the offsets callers derive from them) stay right.
    if (file_.write(data_.get(), used_, offset))
        chunks_.push_back(Chunk{offset, used_});
    else
        lost_ = true;
    spilled_ += used_;
    used_ = 0;
}

void SpillBuffer::allocate(size_t size) {
    if (size <= allocated_) return;
    // Left uninitialised: extend zero-fills what it hands out.
    std::unique_ptr<uint8_t[]> bigger = std::make_unique_for_overwrite<uint8_t[]>(size);
    if (used_ != 0) std::memcpy(bigger.get(), data_.get(), used_);
    data_ = std::move(bigger);
    allocated_ = size;
    room_ = capacity_;
}

uint8_t* SpillBuffer::extendSlowly(size_t size) {
    if (used_ + size > capacity_) spill();
    allocate(std::max(capacity_, used_ + size));
    uint8_t* at = data_.get() + used_;
    std::memset(at, 0, size);
    used_ += size;
    return at;
}

void SpillBuffer::appendSlowly(const uint8_t* data, size_t size) {
    while (size != 0) {
        if (used_ >= capacity_) spill();
        size_t piece = std::min(size, capacity_ - used_);
        std::copy_n(data, piece, extend(piece));
        data += piece;
        size -= piece;
    }
}

void SpillBuffer::appendZeros(size_t size) {
    while (size != 0) {
        if (used_ >= capacity_) spill();
        size_t piece = std::min(size, capacity_ - used_);
        extend(piece);
        size -= piece;
    }
}

void SpillBuffer::truncate(uint64_t size) {
    uint64_t from_buffer = std::min<uint64_t>(size, used_);
    used_ -= static_cast<size_t>(from_buffer);
    size -= from_buffer;
    size = std::min(size, spilled_);
    spilled_ -= size;
    // The dropped bytes stay in the file, unreferenced.
    while (size != 0 && !chunks_.empty()) {
        uint64_t cut = std::min(size, chunks_.back().size);
        chunks_.back().size -= cut;
        size -= cut;
        if (chunks_.back().size == 0) chunks_.pop_back();
    }
}

uint8_t* SpillBuffer::buffered(uint64_t position) {
    if (position < spilled_ || position >= size()) return nullptr;
    return data_.get() + (position - spilled_);
}

void SpillBuffer::park() {
    spill();
    data_.reset();
    allocated_ = 0;
    room_ = 0;
}

bool SpillBuffer::copyOut(const Sink& sink) const {
    if (file_.failed()) return false;
    std::vector<uint8_t> scratch;
    uint64_t position = 0;
    for (const Chunk& chunk : chunks_) {
        scratch.resize(chunk.size);
        if (!file_.read(chunk.offset, scratch.data(), scratch.size())) return false;
        if (!sink(scratch.data(), scratch.size(), position)) return false;
        position += chunk.size;
    }
    if (used_ == 0) return true;
    scratch.assign(data_.get(), data_.get() + used_);
    return sink(scratch.data(), scratch.size(), position);
}
