// The IDAT stream, inflated in one pass as its pieces come (zlib's inflate underneath). The
// zlib header is checked on its first two bytes; the buffer is allocated only once that
// header is good and the IDAT data still to come could fill it (deflate expands at most
// 1032:1). Inflation stops once the image is complete, reading on only to the end of that
// IDAT chunk so that a corrupt checksum there is caught; data beyond it is never inflated.
//
// zlib counts the bytes it is given and the room it may write in 32 bits: input and output
// are handed to it in steps that fit, however large the image and its chunks.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "png_format.h"
#include "png_rows.h"

namespace orv::png {

// Whether `compressed` bytes of deflate data could hold `size` bytes once inflated.
bool could_inflate_to(std::uint64_t compressed, std::uint64_t size);

class Inflater {
public:
    // The largest step zlib's counters take.
    static constexpr std::uint64_t kLargestStep = std::numeric_limits<uInt>::max();

    // `size`: the bytes of inflated data the image needs; `data_bound`: at most how many IDAT
    // bytes there are in all; `step`: at most how many bytes of input, and of room for
    // output, inflate is given at a time (smaller only to exercise the steps in a test).
    Inflater(const Header& h, std::uint64_t size, std::uint64_t data_bound, std::uint64_t step = kLargestStep);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // `part`: the next bytes of one IDAT chunk's data, followed by `rest` more of that chunk.
    void take(std::span<const std::uint8_t> part, std::uint64_t rest);

    // The first fault in the stream, in the order: zlib header, memory, deflate data, length.
    std::optional<Failure> stream_failure() const;

    // Unfilters and expands the complete stream into the picture, which it hands over. Call
    // it once, and only when stream_failure() found nothing.
    std::optional<Failure> finish_rows(const ColorInfo& colors, Image& image);

private:
    enum class Phase { ZlibHeader, Running, Spilling, Stopped };

    std::span<const std::uint8_t> take_zlib_header(std::span<const std::uint8_t> part, std::uint64_t rest);
    bool start();
    void run(std::span<const std::uint8_t> part, std::uint64_t rest);
    void spill(std::span<const std::uint8_t> part, std::uint64_t rest);
    // Hands inflate the next step of `pending_`.
    void hand_in_next_step();

    Header header_;
    std::uint64_t size_, data_bound_, step_;
    Phase phase_ = Phase::ZlibHeader;
    std::uint8_t head_[2] = {};
    unsigned head_have_ = 0;
    std::optional<Failure> refused_;  // a bad zlib header, or no memory: nothing inflated
    Image image_;
    std::unique_ptr<std::uint8_t[]> buffer_;  // unless inflated in place
    std::uint8_t* out_ = nullptr;
    z_stream z_{};
    bool z_open_ = false;
    int status_ = Z_OK;
    std::uint64_t produced_ = 0;
    std::span<const std::uint8_t> pending_;  // of the part being taken, what inflate has not been given yet
    std::uint8_t spill_[64];
    int spill_status_ = Z_OK;
};

}  // namespace orv::png
