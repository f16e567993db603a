/*
 * Setters only store values; build writes the 32-byte header, packs records into chunks of at most
 * chunkSize bytes, scrambles each chunk from the seed and appends it, and writeTo saves build's
 * result.
 */
#include "testkit/CallerIdListBuilder.h"

#include <fstream>

namespace kestrova::test {

// Positions past the eighth byte get zeros, since a 64-bit value has no more bytes; the header's
// 12 reserved bytes rely on this.
void appendLE(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(i < 8 ? char((value >> (8 * i)) & 0xFF) : '\0');
}

CallerIdListBuilder& CallerIdListBuilder::record(uint64_t number, std::string label) {
  records_.emplace_back(number, std::move(label));
  return *this;
}
CallerIdListBuilder& CallerIdListBuilder::chunkSize(uint32_t size) {
  chunkSize_ = size;
  return *this;
}
CallerIdListBuilder& CallerIdListBuilder::version(uint32_t value) {
  version_ = value;
  return *this;
}
CallerIdListBuilder& CallerIdListBuilder::headerSize(uint32_t value) {
  headerSize_ = value;
  return *this;
}
CallerIdListBuilder& CallerIdListBuilder::total(int32_t value) {
  total_ = value;
  return *this;
}

// Each scrambled word becomes the chain for the next, to which the word's index is added: seed 5
// and words 3, 0x10 give 3^5=6, then 0x10^(6+1)=0x17. Up to three trailing bytes stay plain.
void CallerIdListBuilder::scramble(std::string& chunk, uint32_t seed) {
  uint32_t chain = seed;
  for (size_t i = 0; i + 4 <= chunk.size(); i += 4) {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= uint32_t(uint8_t(chunk[i + b])) << (8 * b);
    word ^= chain + uint32_t(i / 4);
    for (int b = 0; b < 4; ++b) chunk[i + b] = char((word >> (8 * b)) & 0xFF);
    chain = word;
  }
}

std::string CallerIdListBuilder::build() const {
  std::string out;
  appendLE(out, version_, 4);
  appendLE(out, 1, 4);
  appendLE(out, headerSize_, 4);
  appendLE(out, chunkSize_, 4);
  // A negative total override is written as its 32-bit two's-complement pattern.
  appendLE(out, uint32_t(total_.value_or(int32_t(records_.size()))), 4);
  appendLE(out, 0, 12);

  std::string body;  // records of the chunk being filled
  uint32_t inChunk = 0;
  auto flush = [&](bool full) {
    if (inChunk == 0) return;
    std::string chunk;
    appendLE(chunk, inChunk, 4);
    chunk += body;
    if (full) chunk.resize(chunkSize_, '\0');
    scramble(chunk, seed_);
    out += chunk;
    body.clear();
    inChunk = 0;
  };
  for (const auto& [number, label] : records_) {
    // A record takes 10 bytes plus its label, after the chunk's 4-byte count: with chunkSize 32
    // and 5-byte labels the second record would need 4+15+15=34, so the first chunk is closed and
    // zero-padded to 32.
    if (4 + body.size() + 10 + label.size() > chunkSize_) flush(true);
    // The length field counts the 6 number bytes and the label, not itself.
    appendLE(body, label.size() + 6, 4);
    appendLE(body, number >> 32, 2);
    appendLE(body, number & 0xFFFFFFFFu, 4);
    body += label;
    ++inChunk;
  }
  // The last chunk is written unpadded.
  flush(false);
  return out;
}

void CallerIdListBuilder::writeTo(const std::string& path) const {
  std::ofstream(path, std::ios::binary) << build();
}

}  // namespace kestrova::test
