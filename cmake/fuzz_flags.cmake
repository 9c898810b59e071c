# Flags of the fuzzing tree (KELBRIN_FUZZ=ON): every source gets libFuzzer's coverage
# counters and the address and undefined-behaviour checks; undefined behaviour stops the run
# like a crash, so the fuzzer keeps the input. Only the harnesses link libFuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KELBRIN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
