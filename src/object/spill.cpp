// Spill buffers (see spill.h).
//
// The file is one stdio stream opened for update. Writes always go to its
// end, whose offset is counted here rather than asked of the stream; a read
// seeks to its chunk, and the first write after a read seeks back to the
// end, since a stream may not switch between reading and writing without a
// seek. Offsets go through fseek's long, checked to fit.
#include "object/spill.h"

#include <algorithm>
#include <limits>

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
    if (buffer_.empty()) return;
    uint64_t offset = 0;
    // After a failure the bytes are dropped but still counted, so positions
    // (and the offsets callers derive from them) stay right.
    if (file_.write(buffer_.data(), buffer_.size(), offset))
        chunks_.push_back(Chunk{offset, buffer_.size()});
    else
        lost_ = true;
    spilled_ += buffer_.size();
    buffer_.clear();
}

uint8_t* SpillBuffer::extendSlowly(size_t size) {
    if (buffer_.size() + size > capacity_) spill();
    if (buffer_.capacity() < capacity_) buffer_.reserve(capacity_);
    size_t at = buffer_.size();
    buffer_.resize(at + size);
    return buffer_.data() + at;
}

void SpillBuffer::appendSlowly(const uint8_t* data, size_t size) {
    while (size != 0) {
        if (buffer_.size() >= capacity_) spill();
        size_t piece = std::min(size, capacity_ - buffer_.size());
        std::copy_n(data, piece, extend(piece));
        data += piece;
        size -= piece;
    }
}

void SpillBuffer::appendZeros(size_t size) {
    while (size != 0) {
        if (buffer_.size() >= capacity_) spill();
        size_t piece = std::min(size, capacity_ - buffer_.size());
        extend(piece);
        size -= piece;
    }
}

void SpillBuffer::truncate(uint64_t size) {
    uint64_t from_buffer = std::min<uint64_t>(size, buffer_.size());
    buffer_.resize(buffer_.size() - from_buffer);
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
    return buffer_.data() + (position - spilled_);
}

void SpillBuffer::park() {
    spill();
    std::vector<uint8_t>().swap(buffer_);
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
    if (buffer_.empty()) return true;
    scratch.assign(buffer_.begin(), buffer_.end());
    return sink(scratch.data(), scratch.size(), position);
}
