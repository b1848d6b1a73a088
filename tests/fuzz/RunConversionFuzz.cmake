# Builds the conversion fuzzer (incrementally, in WORK_DIR/build), writes a
# few small seed files with ffmpeg and fuzzes for a fixed time. Everything,
# inputs and outputs, stays in WORK_DIR inside the build tree.
# Inputs: CLANGXX, SOURCE_DIR, WORK_DIR, FUZZ_SECONDS.

file(REMOVE_RECURSE ${WORK_DIR}/seeds ${WORK_DIR}/corpus ${WORK_DIR}/run)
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
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/fuzz/conversion -B ${WORK_DIR}/build ${generator}
    -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=Debug -DQUENRA_SOURCE_DIR=${SOURCE_DIR})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build -j2)

# Seeds: a fraction of a second each, of the containers users bring.
set(video -f lavfi -i testsrc=s=64x48:r=10:d=0.5)
set(sound -f lavfi -i sine=d=0.5)
run(ffmpeg -v error -y ${video} ${sound} -c:v libx264 -c:a aac ${WORK_DIR}/seeds/seed.mp4)
run(ffmpeg -v error -y ${video} ${sound} -c:v mpeg4 -c:a libmp3lame ${WORK_DIR}/seeds/seed.avi)
run(ffmpeg -v error -y ${video} ${sound} -c:v libvpx -c:a libopus ${WORK_DIR}/seeds/seed.webm)
run(ffmpeg -v error -y ${video} ${sound} -c:v mpeg2video -c:a mp2 -f mpegts ${WORK_DIR}/seeds/seed.ts)
run(ffmpeg -v error -y ${sound} ${WORK_DIR}/seeds/seed.flac)
run(ffmpeg -v error -y ${sound} ${WORK_DIR}/seeds/seed.wav)
run(ffmpeg -v error -y ${sound} -c:a libmp3lame ${WORK_DIR}/seeds/seed.mp3)

run(${WORK_DIR}/build/conversion_fuzz -max_total_time=${FUZZ_SECONDS} -timeout=10 -max_len=65536
    -rss_limit_mb=2560 -artifact_prefix=${WORK_DIR}/ ${WORK_DIR}/corpus ${WORK_DIR}/seeds)
