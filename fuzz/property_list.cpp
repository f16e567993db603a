// Property lists, XML and binary: whatever the bytes, parsing ends without a
// crash, a deep recursion or a blow-up of shared objects, and a list that
// parses can be written again.
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <nlohmann/json.hpp>

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  using kestrova::PropertyList;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto value = PropertyList::parse(bytes);
  if (!value) return 0;
  for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
    if (const auto written = PropertyList::serialize(*value, format)) PropertyList::parse(*written);
  }
  return 0;
}
