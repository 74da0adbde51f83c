// Spill buffers: append-only byte streams whose bulk lives in a temporary
// file.
//
// The compiler produces most of an object file (raw data, relocations, line
// numbers, symbol entries, strings) long before it can write the file, whose
// offsets and counts are known only at the end. Rather than keeping all of
// it in memory, each stream is a `SpillBuffer`: bytes are appended into a
// buffer of fixed capacity, and a full buffer is written as one chunk to a
// `SpillFile` shared by all the streams. The stream remembers its chunks
// (offset in the file and size) in order; `copyOut` reads them back one by
// one, then the bytes still buffered, so the stream can be copied into its
// place in the object. Memory per stream is its buffer plus one small record
// per chunk; `park` spills a stream that will not grow for a while and frees
// its buffer.
//
// The file is an anonymous temporary file (std::tmpfile), made at the first
// spill (a small object never needs one) and gone when it is closed or the
// process ends, so nothing is left behind by a compilation that fails.
//
// Records: `extend(n)` with n at most the capacity never splits its bytes
// between two chunks, and `copyOut` hands over whole chunks, so a stream of
// fixed-size records appended with `extend` is read back record by record.
// `append` and `appendZeros` fill the buffer to the brim and may split.
//
// Errors: a spill that cannot be written (or a temporary file that cannot be
// made) marks the file failed for good; the stream that spilled marks its
// bytes `lost`, the streams drop what they spill from then on (still
// counting it, so positions stay right), and `copyOut` refuses. A write that
// the stream's own buffering let through and that failed later shows when
// the chunks are read back: the read fails, and so does `copyOut`. The owner
// checks `lost()` before writing anything and reports the part that could
// not be kept, and treats a failed `copyOut` as a failure to write that part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class SpillFile {
public:
    SpillFile() = default;
    // Spills into `file` (opened for update, empty) instead of a temporary
    // file; the SpillFile closes it. Tests give a device that refuses writes.
    explicit SpillFile(std::FILE* file);
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Appends `size` bytes at the end of the file and sets `offset` to where
    // they went; false (and failed() from then on) when they could not be
    // written.
    bool write(const uint8_t* data, size_t size, uint64_t& offset);
    // Reads `size` bytes at `offset`; false when they cannot be read.
    bool read(uint64_t offset, uint8_t* data, size_t size);
    bool failed() const { return failed_; }
    // Bytes written so far.
    uint64_t size() const { return size_; }
    bool opened() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
    bool writing_ = true;  // the last operation wrote: a read must seek first
    bool failed_ = false;
};

class SpillBuffer {
public:
    static constexpr size_t default_capacity = 64 * 1024;

    explicit SpillBuffer(SpillFile& file, size_t capacity = default_capacity);

    // Room for `size` more bytes at the end, zero-filled, for the caller to
    // fill before the next call on this buffer. Up to the capacity the room
    // lies in one chunk; more makes a chunk of its own.
    uint8_t* extend(size_t size) {
        if (used_ + size >= room_) return extendSlowly(size);
        uint8_t* at = data_.get() + used_;
        std::memset(at, 0, size);
        used_ += size;
        return at;
    }
    void append(const uint8_t* data, size_t size) {
        if (used_ + size >= room_) return appendSlowly(data, size);
        std::memcpy(data_.get() + used_, data, size);
        used_ += size;
    }
    void appendZeros(size_t size);
    // Drops the last `size` bytes (all of them when there are fewer), also
    // from chunks already spilled.
    void truncate(uint64_t size);

    uint64_t size() const { return spilled_ + used_; }
    // The byte at `position` while it is still buffered (a spilled byte can
    // no longer be changed in place), else null.
    uint8_t* buffered(uint64_t position);
    // Spills the buffered bytes and frees the buffer; appending again makes
    // a new one.
    void park();
    bool failed() const { return file_.failed(); }
    // Whether bytes of this stream could not be spilled and are lost.
    bool lost() const { return lost_; }
    size_t chunkCount() const { return chunks_.size(); }

    // The contents in order: one call of `sink(data, size, position)` per
    // chunk and one for the buffered bytes, where `position` is the offset
    // of data[0] in the stream; the sink may change the bytes it is given
    // (they are a copy). Returns false when a chunk could not be read back,
    // the file had failed, or the sink returned false.
    using Sink = std::function<bool(uint8_t* data, size_t size, uint64_t position)>;
    bool copyOut(const Sink& sink) const;

private:
    struct Chunk {
        uint64_t offset;  // in the file
        uint64_t size;
    };
    void spill();
    // Makes the buffer hold at least `size` bytes, keeping those in use.
    void allocate(size_t size);
    uint8_t* extendSlowly(size_t size);
    void appendSlowly(const uint8_t* data, size_t size);

    SpillFile& file_;
    size_t capacity_;
    // The buffer: `used_` bytes of `allocated_`. `room_` is the capacity
    // while there is a buffer of at least that size and 0 without one; the
    // inline paths take the room strictly below it (one comparison), the
    // slow ones everything else.
    std::unique_ptr<uint8_t[]> data_;
    size_t allocated_ = 0;
    size_t used_ = 0;
    size_t room_ = 0;
    std::vector<Chunk> chunks_;
    uint64_t spilled_ = 0;  // bytes in chunks (or lost)
    bool lost_ = false;
};
