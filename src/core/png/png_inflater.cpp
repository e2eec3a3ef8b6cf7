// The IDAT stream's inflater: the zlib header, the buffer, and inflate fed in steps.
#include "png_inflater.h"

#include <algorithm>
#include <new>
#include <string>

namespace orv::png {

namespace {

// Deflate cannot expand one input byte to more than 1032 output bytes (a 258-byte match
// coded in two bits); anything needing more is certainly too short to hold the image.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// The zlib header is checked here rather than by inflate so that its faults get their own codes.
std::optional<Failure> check_zlib_header(const std::uint8_t head[2]) {
    if ((head[0] & 0x0f) != 8 || (head[0] >> 4) > 7 || ((head[0] << 8) | head[1]) % 31 != 0)
        return Failure{Error::BadZlibHeader, "IDAT stream has a bad zlib header"};
    if (head[1] & 0x20) return Failure{Error::PresetDictionary, "IDAT stream asks for a preset dictionary"};
    return std::nullopt;
}

Failure out_of_memory(const Header& h) {
    return {Error::OutOfMemory, "out of memory for a " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                                    " image"};
}

}  // namespace

bool could_inflate_to(std::uint64_t compressed, std::uint64_t size) {
    std::uint64_t capacity = 0;
    return !checked_mul(compressed, kMaxDeflateRatio, capacity) || capacity + 1024 >= size;
}

Inflater::Inflater(const Header& h, std::uint64_t size, std::uint64_t data_bound, std::uint64_t step)
    : header_(h), size_(size), data_bound_(data_bound), step_(std::clamp<std::uint64_t>(step, 1, kLargestStep)) {}

Inflater::~Inflater() {
    if (z_open_) inflateEnd(&z_);
}

void Inflater::take(std::span<const std::uint8_t> part, std::uint64_t rest) {
    if (phase_ == Phase::ZlibHeader) part = take_zlib_header(part, rest);
    if (part.empty()) return;
    if (phase_ == Phase::Running) run(part, rest);
    else if (phase_ == Phase::Spilling) spill(part, rest);
}

std::optional<Failure> Inflater::stream_failure() const {
    if (head_have_ < 2) return Failure{Error::StreamTooShort, "IDAT stream too short: no zlib header"};
    if (refused_) return refused_;
    if (status_ == Z_DATA_ERROR || status_ == Z_MEM_ERROR || status_ == Z_NEED_DICT)
        return Failure{Error::CorruptDeflate, std::string("IDAT stream is corrupt: ") + (z_.msg ? z_.msg : "inflate failed")};
    if (produced_ < size_)
        return Failure{Error::StreamTooShort, "IDAT stream too short: " + std::to_string(produced_) + " of " +
                                                  std::to_string(size_) + " bytes"};
    if (spill_status_ == Z_DATA_ERROR)
        return Failure{Error::CorruptDeflate, std::string("IDAT stream is corrupt: ") + (z_.msg ? z_.msg : "")};
    return std::nullopt;
}

std::optional<Failure> Inflater::finish_rows(const ColorInfo& colors, Image& image) {
    if (inflates_in_place(header_)) {
        if (auto f = unfilter_rgba_in_place(header_, image_)) return f;
    } else if (auto f = decode_rows(header_, colors, buffer_.get(), image_)) {
        return f;
    }
    image = std::move(image_);
    return std::nullopt;
}

std::span<const std::uint8_t> Inflater::take_zlib_header(std::span<const std::uint8_t> part, std::uint64_t rest) {
    while (head_have_ < 2 && !part.empty()) {
        head_[head_have_++] = part[0];
        part = part.subspan(1);
    }
    if (head_have_ < 2) return part;
    const std::uint64_t rest_after_header = part.size() + rest;
    phase_ = Phase::Stopped;
    if ((refused_ = check_zlib_header(head_)) || !could_inflate_to(data_bound_, size_) || !start()) return {};
    phase_ = Phase::Running;
    run(std::span<const std::uint8_t>(head_, 2), rest_after_header);
    return part;
}

// Allocates the buffer and starts inflate; false, with the reason kept, if either fails.
bool Inflater::start() {
    try {
        if (inflates_in_place(header_)) {
            image_.rgba.resize(size_);
            out_ = image_.rgba.data();
        } else {
            buffer_.reset(new (std::nothrow) std::uint8_t[size_]);
            if (buffer_) image_.rgba.resize(std::size_t{header_.width} * header_.height * 4);
            out_ = buffer_.get();
        }
    } catch (const std::bad_alloc&) {
        out_ = nullptr;
    }
    if (!out_) {
        refused_ = out_of_memory(header_);
        return false;
    }
    if (inflateInit(&z_) != Z_OK) {
        refused_ = Failure{Error::OutOfMemory, "cannot start inflate"};
        return false;
    }
    z_open_ = true;
#ifdef ORV_FUZZING_SKIP_CHECKSUMS  // the fuzz build only: nor the stream's Adler-32, for the same reason
    inflateValidate(&z_, 0);
#endif
    z_.next_out = out_;
    z_.avail_out = 0;
    return true;
}

void Inflater::hand_in_next_step() {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(pending_.size(), step_));
    z_.next_in = const_cast<Bytef*>(pending_.data());
    z_.avail_in = static_cast<uInt>(n);
    pending_ = pending_.subspan(n);
}

// Inflate runs until the part is used up or the image is complete, given the next step of
// input whenever it has taken the last and the next step of room whenever it has filled the
// last. Having filled its room, inflate may still hold output it could not write (the rest
// of a match), so it is called again with fresh room even when no input is left; Z_BUF_ERROR
// then only says it had nothing more.
void Inflater::run(std::span<const std::uint8_t> part, std::uint64_t rest) {
    pending_ = part;
    z_.avail_in = 0;
    while (status_ == Z_OK && produced_ < size_) {
        if (z_.avail_in == 0) hand_in_next_step();
        const bool has_input = z_.avail_in > 0;
        if (z_.avail_out == 0) z_.avail_out = static_cast<uInt>(std::min(size_ - produced_, step_));
        else if (!has_input) break;
        const uInt room = z_.avail_out;
        status_ = inflate(&z_, Z_NO_FLUSH);
        produced_ += room - z_.avail_out;
        if (status_ == Z_BUF_ERROR && !has_input) status_ = Z_OK;
        if (status_ == Z_OK && !has_input && z_.avail_out > 0) break;
    }
    if (status_ != Z_OK) {
        phase_ = Phase::Stopped;
    } else if (produced_ == size_) {
        // The image is complete; let inflate read on to the end of this chunk so that a
        // corrupt checksum is caught, into a little spill space.
        const std::span<const std::uint8_t> left(z_.next_in, z_.avail_in + pending_.size());
        z_.next_out = spill_;
        z_.avail_out = sizeof spill_;
        phase_ = Phase::Spilling;
        if (!left.empty() || rest == 0) spill(left, rest);
    }
}

// Inflate is called over the rest of the chunk, step by step as its parts come, with the
// one spill space for output: it goes on without output space as far as it can (to the
// checksum, say), and once it cannot, it leaves input untaken and makes no progress on
// later calls either (Z_BUF_ERROR, which ends the spill).
void Inflater::spill(std::span<const std::uint8_t> part, std::uint64_t rest) {
    pending_ = part;
    z_.avail_in = 0;
    do {
        if (z_.avail_in == 0) hand_in_next_step();
        spill_status_ = inflate(&z_, Z_NO_FLUSH);
    } while (spill_status_ == Z_OK && (z_.avail_in > 0 || !pending_.empty()));
    if (spill_status_ != Z_OK || rest == 0) phase_ = Phase::Stopped;
}

}  // namespace orv::png
