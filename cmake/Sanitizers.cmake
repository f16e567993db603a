# KESTROVA_SANITIZE=address turns on AddressSanitizer with UndefinedBehaviorSanitizer;
# thread turns on ThreadSanitizer. Fuzz builds add libFuzzer's coverage on top.
set(KESTROVA_SANITIZE "" CACHE STRING "address, thread or empty")
if(KESTROVA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KESTROVA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(KESTROVA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
