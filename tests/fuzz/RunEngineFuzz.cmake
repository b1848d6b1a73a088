# Builds the engine's fuzzers (incrementally, in BUILD_DIR), writes a few
# small seeds for FUZZER and fuzzes it for a fixed time. Everything, inputs
# and outputs, stays in the build tree (the DVD target's scratch disc folder
# in memory, see ASDvdFuzz.cpp).
# Inputs: CLANGXX, SOURCE_DIR, BUILD_DIR, WORK_DIR, FUZZER (conversion_fuzz or
# dvd_fuzz), FUZZ_SECONDS.

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/seeds ${WORK_DIR}/corpus ${WORK_DIR}/run)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

find_program(NINJA ninja)
if(NINJA)
  set(generator -G Ninja)
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/fuzz/engine -B ${BUILD_DIR} ${generator}
    -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=Debug -DQUENRA_SOURCE_DIR=${SOURCE_DIR})
run(${CMAKE_COMMAND} --build ${BUILD_DIR} -j2)

if(FUZZER STREQUAL "conversion_fuzz")
  # A fraction of a second each, of the containers users bring.
  set(video -f lavfi -i testsrc=s=64x48:r=10:d=0.5)
  set(sound -f lavfi -i sine=d=0.5)
  run(ffmpeg -v error -y ${video} ${sound} -c:v libx264 -c:a aac ${WORK_DIR}/seeds/seed.mp4)
  run(ffmpeg -v error -y ${video} ${sound} -c:v mpeg4 -c:a libmp3lame ${WORK_DIR}/seeds/seed.avi)
  run(ffmpeg -v error -y ${video} ${sound} -c:v libvpx -c:a libopus ${WORK_DIR}/seeds/seed.webm)
  run(ffmpeg -v error -y ${video} ${sound} -c:v mpeg2video -c:a mp2 -f mpegts ${WORK_DIR}/seeds/seed.ts)
  run(ffmpeg -v error -y ${sound} ${WORK_DIR}/seeds/seed.flac)
  run(ffmpeg -v error -y ${sound} ${WORK_DIR}/seeds/seed.wav)
  run(ffmpeg -v error -y ${sound} -c:a libmp3lame ${WORK_DIR}/seeds/seed.mp3)
  set(max_len 65536)
else()
  # The small disc of the test DVDs' script, whole and with its manager IFO
  # cut after the first sector (the table behind it unreadable).
  run(bash ${SOURCE_DIR}/tests/support/make-test-dvd.sh fuzz-seed ${WORK_DIR}/disc)
  run(${BUILD_DIR}/dvd_fuzz_seeds ${WORK_DIR}/disc/disc ${WORK_DIR}/seeds/whole.dvd)
  run(truncate -s 2048 ${WORK_DIR}/disc/disc/VIDEO_TS/VIDEO_TS.IFO)
  run(${BUILD_DIR}/dvd_fuzz_seeds ${WORK_DIR}/disc/disc ${WORK_DIR}/seeds/cut-manager-ifo.dvd)
  set(max_len 262144)
  # libdvdread sizes a table by the length its IFO claims (up to 4 GiB) and
  # frees it when the file holds less; only memory actually used counts.
  set(limits -malloc_limit_mb=4200)
  # An allocation libdvdread sizes beyond reason fails as it does without
  # the sanitizer, and the library goes on without the table.
  set(environment LSAN_OPTIONS=suppressions=${SOURCE_DIR}/tests/fuzz/dvdread-leaks.supp
      ASAN_OPTIONS=allocator_may_return_null=1)
endif()

run(${CMAKE_COMMAND} -E env ${environment} ${BUILD_DIR}/${FUZZER} -max_total_time=${FUZZ_SECONDS} -timeout=10 -max_len=${max_len}
    -rss_limit_mb=2560 ${limits} -artifact_prefix=${WORK_DIR}/ ${WORK_DIR}/corpus ${WORK_DIR}/seeds)
