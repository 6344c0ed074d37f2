# Program streams made by ffmpeg's own multiplexer for the three disc targets, from its
# test sources, and what ffprobe reports about their streams and their container. The
# analyser's tests read them and skip themselves when ffmpeg is not installed.
find_program(ORBX_FFMPEG ffmpeg)
find_program(ORBX_FFPROBE ffprobe)
set(fixtures ${CMAKE_BINARY_DIR}/testdata/video)
if(TARGET video_tests)
  target_compile_definitions(video_tests PRIVATE ORBX_VIDEO_FIXTURES_DIR="Z:${fixtures}")
endif()
if(ORBX_FFMPEG AND ORBX_FFPROBE AND TARGET video_tests)
  set(outputs "")
  foreach(target pal-vcd pal-svcd pal-dvd)
    # The test source has square pixels; a PAL video CD wants the pel aspect of 625 lines.
    set(filter "")
    if(target STREQUAL "pal-vcd")
      set(filter -vf setsar=59/54)
    endif()
    add_custom_command(
      OUTPUT ${fixtures}/${target}.mpg ${fixtures}/${target}.probe ${fixtures}/${target}.format
      COMMAND ${CMAKE_COMMAND} -E make_directory ${fixtures}
      COMMAND ${ORBX_FFMPEG} -hide_banner -loglevel error -y
              -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000
              -t 4 ${filter} -target ${target} ${fixtures}/${target}.mpg
      COMMAND ${ORBX_FFPROBE} -v error -show_streams -of default
              -o ${fixtures}/${target}.probe ${fixtures}/${target}.mpg
      COMMAND ${ORBX_FFPROBE} -v error -show_format -of default
              -o ${fixtures}/${target}.format ${fixtures}/${target}.mpg
      VERBATIM)
    list(APPEND outputs ${fixtures}/${target}.mpg ${fixtures}/${target}.probe ${fixtures}/${target}.format)
  endforeach()
  add_custom_target(video_ffmpeg_fixtures ALL DEPENDS ${outputs})
  add_dependencies(video_tests video_ffmpeg_fixtures)
endif()

# The video-CD stream in a RIFF "CDXA" track file: video_tests writes the file and what the
# library unwraps from it, and cdxa2mpeg (from vcdimager) must unwrap the same bytes.
if(TARGET video_tests)
  add_test(NAME video.CdxaTrackFile.write
    COMMAND video_tests --gtest_filter=VideoCDTrackFile.AnFfmpegVideoCDStreamComesBackFromItsTrackFile
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(video.CdxaTrackFile.write PROPERTIES
    ENVIRONMENT "ORBX_CDXA_OUT=${fixtures}" FIXTURES_SETUP video_cdxa_track)
  add_test(NAME video.CdxaTrackFile.cdxa2mpeg
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check_cdxa.sh ${fixtures} ${fixtures}/pal-vcd.mpg)
  set_tests_properties(video.CdxaTrackFile.cdxa2mpeg PROPERTIES
    FIXTURES_REQUIRED video_cdxa_track SKIP_RETURN_CODE 77)
endif()
