#pragma once

// Whether the tests run under a sanitizer, where a key or a request runs
// some fifteen times slower: the long walks then make fewer screens, for
// the memory faults a walk runs into.

namespace kestrova::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace kestrova::test
