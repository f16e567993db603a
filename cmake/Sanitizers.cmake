# KESTROVA_SANITIZE=address turns on AddressSanitizer with UndefinedBehaviorSanitizer;
# thread turns on ThreadSanitizer. KESTROVA_FUZZ (clang, with address) adds
# libFuzzer's coverage to the libraries: kestrova_library and kestrova_fuzzer.
set(KESTROVA_SANITIZE "" CACHE STRING "address, thread or empty")
if(KESTROVA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KESTROVA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(KESTROVA_FUZZ AND NOT KESTROVA_SANITIZE STREQUAL "address")
  message(FATAL_ERROR "KESTROVA_FUZZ needs KESTROVA_SANITIZE=address (the asan preset)")
endif()
