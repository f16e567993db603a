/*
 * Keeps one DeviceInfo in a function-local static under a mutex; current returns a copy and set
 * replaces the whole value.
 */
#include "platform/foundation/Device.h"

#include <mutex>

namespace kestrova {
namespace {

std::mutex& deviceMutex() {
  static std::mutex m;
  return m;
}

DeviceInfo& info() {
  static DeviceInfo i;
  return i;
}

}  // namespace

DeviceInfo Device::current() {
  std::lock_guard lock(deviceMutex());
  return info();
}

void Device::set(DeviceInfo value) {
  std::lock_guard lock(deviceMutex());
  info() = std::move(value);
}

}  // namespace kestrova
