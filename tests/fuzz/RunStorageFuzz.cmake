# Builds the storage reader fuzzer with clang++ (libFuzzer + AddressSanitizer),
# writes a seed corpus with the storage writer and fuzzes for a fixed time.
# Inputs: CLANGXX, SOURCE_DIR, WORK_DIR, FUZZ_SECONDS.

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/seeds ${WORK_DIR}/corpus)

set(storage_sources
  ${SOURCE_DIR}/engine/storage/ASStorage.cpp
  ${SOURCE_DIR}/engine/storage/ASStorageEntry.cpp
  ${SOURCE_DIR}/engine/storage/ASStorageFileIO.cpp
  ${SOURCE_DIR}/engine/storage/ASStorageHeader.cpp
  ${SOURCE_DIR}/engine/storage/ASStorageIO.cpp
  ${SOURCE_DIR}/engine/storage/ASStorageMemoryIO.cpp
  ${SOURCE_DIR}/engine/storage/ASStorageObject.cpp
  ${SOURCE_DIR}/runtime/ostrel/ASObject.cpp)
set(flags -std=c++17 -g -O1 -fno-omit-frame-pointer
  -I${SOURCE_DIR}/engine/storage -I${SOURCE_DIR}/runtime/ostrel)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

run(${CLANGXX} ${flags} -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
    ${storage_sources} ${SOURCE_DIR}/tests/fuzz/ASStorageFuzz.cpp -o ${WORK_DIR}/storage_fuzz)
run(${CLANGXX} ${flags} -fsanitize=address
    ${storage_sources} ${SOURCE_DIR}/tests/fuzz/ASStorageFuzzSeeds.cpp -o ${WORK_DIR}/storage_fuzz_seeds)
run(${WORK_DIR}/storage_fuzz_seeds ${WORK_DIR}/seeds)
# Inputs up to 64 KiB are plenty to reach every branch of the table parser.
run(${WORK_DIR}/storage_fuzz -max_total_time=${FUZZ_SECONDS} -timeout=10 -max_len=65536
    -rss_limit_mb=2048 -malloc_limit_mb=64 -artifact_prefix=${WORK_DIR}/
    ${WORK_DIR}/corpus ${WORK_DIR}/seeds)
