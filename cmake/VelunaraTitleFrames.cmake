# The title picture's frames in assets/, as make-art wrote them: title.jpg
# at 320 x 240 and title-N.jpg at N x 3N/4, each no larger than the picture
# the game brought. Both launchers carry every one and draw the picture area
# from the smallest that covers it (forms/title_frames.h).
#   VELUNARA_TITLE_FRAMES        the files, smallest first
#   VELUNARA_TITLE_FRAME_WIDTHS  their widths, in the same order
file(GLOB larger CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/title-*.jpg)
list(SORT larger COMPARE NATURAL)
set(VELUNARA_TITLE_FRAMES title.jpg)
set(VELUNARA_TITLE_FRAME_WIDTHS 320)
foreach(frame IN LISTS larger)
  get_filename_component(name ${frame} NAME)
  if(NOT name MATCHES "^title-([0-9]+)\\.jpg$")
    message(FATAL_ERROR "assets/${name} is no frame make-art writes (title-<width>.jpg)")
  endif()
  list(APPEND VELUNARA_TITLE_FRAMES ${name})
  list(APPEND VELUNARA_TITLE_FRAME_WIDTHS ${CMAKE_MATCH_1})
endforeach()
