/*
 * Builds the field-code table once and maps codes to array positions, with bounds-checked setters
 * for the phone and slot members.
 */
#include "engine/RecordPacked.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace kestrova {

const std::array<uint32_t, RecordPacked::kFieldCount>& RecordPacked::fieldCodes() {
  static const std::array<uint32_t, kFieldCount> codes = [] {
    std::array<uint32_t, kFieldCount> c{};
    // The 25 fixed codes fill positions 1 to 25; the three 16-slot groups then fill 26 to 73,
    // which makes 74 positions in all with position 0.
    const uint32_t fixed[] = {0x100, 0x200, 0x210, 0x220, 0x300, 0x310, 0x320, 0x330, 0x340, 0x350, 0x360, 0x400,
                              0x410, 0x420, 0x430, 0x440, 0x500, 0x510, 0x520, 0x501, 0x511, 0x521, 0x600, 0x610,
                              0x700};
    std::copy(std::begin(fixed), std::end(fixed), c.begin() + 1);
    for (uint32_t slot = 0; slot < kMaxSlots; ++slot) {
      c[kLinks + slot] = 0x710 + slot;
      c[kLinkTypes + slot] = 0x720 + slot;
      c[kCategories + slot] = 0x800 + slot;
    }
    return c;
  }();
  return codes;
}

uint8_t RecordPacked::fieldPosition(uint32_t code) {
  if (code == 0) return kNone;
  const auto& codes = fieldCodes();
  // The search starts at 1 so the empty position 0 is never a match. Example: 0x803 is found at
  // kCategories + 3 = 61.
  auto found = std::find(codes.begin() + 1, codes.end(), code);
  if (found == codes.end()) return kNone;
  return static_cast<uint8_t>(found - codes.begin());
}

void RecordPacked::setPhoneField(Position first, int phone, uint32_t value) {
  if (phone < 0 || phone >= kMaxPhones) {
    Log::warning("Index is more than max phones!");
    return;
  }
  // The three fields of each phone are interleaved, so phone 1's header is at 17 + 3 = 20, under
  // code 0x501.
  fields_[first + 3 * phone] = value;
}

void RecordPacked::setSlotField(Position first, int slot, uint32_t value, const char* message) {
  if (slot < 0 || slot >= kMaxSlots) {
    Log::warning("{}", message);
    return;
  }
  fields_[first + slot] = value;
}

}  // namespace kestrova
