# make-art with a game's own pictures, as a game maker runs it: from a 4:3
# title picture of 320 x 240 or more and a square icon it makes every frame
# both launchers carry, each of the size and depth its place needs, and
# takes away the project's scalable icon; pictures of the wrong size are
# refused before anything is written. Run on a copy of assets/.
#   cmake -DASSETS=<assets/> -DSCRATCH=<folder to empty> -P art_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)
file(REMOVE_RECURSE ${SCRATCH})
set(art ${SCRATCH}/assets)
file(MAKE_DIRECTORY ${art})
file(COPY ${ASSETS}/make-art ${ASSETS}/draw-art ${ASSETS}/icon.svg DESTINATION ${art})

function(picture file)
  execute_process(COMMAND convert ${ARGN} ${SCRATCH}/${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
picture(title.png -size 320x240 gradient:navy-gold)
# Transparent corners, soft edges; and an opaque icon of more colours than
# a palette holds.
picture(round.png -size 300x300 xc:none -fill orange -draw "circle 150,150 150,12")
picture(opaque.png -size 512x512 -seed 7 plasma:)
picture(small.png -size 128x128 xc:red)
picture(wide.png -size 400x300 xc:red)
picture(wider.png -size 400x200 xc:red)
# A maker's title picture as large as the largest frame.
picture(large.png -size 1280x960 -seed 3 plasma:)

function(make_art out)
  execute_process(COMMAND ${art}/make-art ${ARGN}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  set(${out} ${failed} PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()

# A Windows icon's images: "<size>x<bits>" each, in order.
function(ico_images ico out)
  file(READ ${ico} bytes HEX)
  string(SUBSTRING "${bytes}" 8 2 count)
  math(EXPR last "0x${count} - 1")
  set(images)
  foreach(index RANGE ${last})
    math(EXPR at "12 + 32 * ${index}")
    string(SUBSTRING "${bytes}" ${at} 2 width)
    math(EXPR at "${at} + 12")
    string(SUBSTRING "${bytes}" ${at} 2 bits)
    math(EXPR width "0x${width}")
    if(width EQUAL 0)
      set(width 256)
    endif()
    math(EXPR bits "0x${bits}")
    list(APPEND images ${width}x${bits})
  endforeach()
  set(${out} "${images}" PARENT_SCOPE)
endfunction()

foreach(icon round opaque)
  make_art(failed ${SCRATCH}/title.png ${SCRATCH}/${icon}.png)
  if(failed)
    message(FATAL_ERROR "make-art with ${icon}.png failed: ${said}")
  endif()
  execute_process(COMMAND identify -format "%m %w %h %[channels]" ${art}/title.jpg
                  OUTPUT_VARIABLE title COMMAND_ERROR_IS_FATAL ANY)
  if(NOT title MATCHES "^JPEG 320 240 srgb")
    message(FATAL_ERROR "title.jpg from ${icon}.png: ${title}")
  endif()
  velunara_png_header(${art}/icon.png window)
  if(NOT window STREQUAL "64 64 8 3")
    message(FATAL_ERROR "icon.png from ${icon}.png is no 64 x 64 palette picture: ${window}")
  endif()
  foreach(size ${velunara_icon_sizes})
    velunara_png_header(${art}/icon-${size}.png found)
    if(NOT found STREQUAL "${size} ${size} 8 6")
      message(FATAL_ERROR "icon-${size}.png from ${icon}.png is no ${size} x ${size} "
                          "picture in true colour with alpha: ${found}")
    endif()
  endforeach()
  # The 256-colour 64 x 64 image first, the true-colour one beside it, then
  # true colour at every size Windows asks for from 100 to 200 per cent.
  ico_images(${art}/velunara.ico images)
  if(NOT images STREQUAL "64x8;64x32;16x32;20x32;24x32;32x32;40x32;48x32;256x32")
    message(FATAL_ERROR "velunara.ico from ${icon}.png holds ${images}")
  endif()
  if(EXISTS ${art}/icon.svg)
    message(FATAL_ERROR "make-art with a game's own icon kept the project's icon.svg")
  endif()
endforeach()

# The title picture's frames: each that the picture covers, from 320 x 240
# up, and no other; a smaller picture afterwards takes the larger frames
# away, which would show a picture that is no longer the game's.
# frames_are(EXPECTED): the frames there, "<width>x<height>" each.
function(frames_are expected)
  file(GLOB larger ${art}/title-*.jpg)
  list(SORT larger COMPARE NATURAL)
  set(found)
  foreach(frame ${art}/title.jpg ${larger})
    execute_process(COMMAND identify -format "%m %wx%h %[interlace]" ${frame}
                    OUTPUT_VARIABLE shape COMMAND_ERROR_IS_FATAL ANY)
    if(NOT shape MATCHES "^JPEG ([0-9]+x[0-9]+) None$")
      message(FATAL_ERROR "${frame} is no baseline JPEG: ${shape}")
    endif()
    list(APPEND found ${CMAKE_MATCH_1})
  endforeach()
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "make-art left the frames ${found}, not ${expected}")
  endif()
endfunction()
frames_are("320x240")
foreach(case "large.png;320x240;640x480;960x720;1280x960" "wide.png;320x240"
             "title.png;320x240")
  list(POP_FRONT case title)
  make_art(failed ${SCRATCH}/${title} ${SCRATCH}/round.png)
  if(failed)
    message(FATAL_ERROR "make-art with ${title} failed: ${said}")
  endif()
  frames_are("${case}")
endforeach()

# Refused, each with its reason, and nothing written.
file(SHA256 ${art}/velunara.ico before)
foreach(case "wider.png;round.png;title picture must be 4:3 and 320 x 240 or larger"
             "small.png;round.png;title picture must be 4:3 and 320 x 240 or larger"
             "title.png;small.png;icon must be square, 256 x 256 or larger"
             "title.png;wide.png;icon must be square, 256 x 256 or larger"
             "title.png;missing.png;icon must be square, 256 x 256 or larger")
  list(GET case 0 title)
  list(GET case 1 icon)
  list(GET case 2 reason)
  make_art(failed ${SCRATCH}/${title} ${SCRATCH}/${icon})
  string(FIND "${said}" "${reason}" at)
  if(NOT failed OR at EQUAL -1)
    message(FATAL_ERROR "make-art ${title} ${icon}: '${said}' (${failed})")
  endif()
endforeach()
file(SHA256 ${art}/velunara.ico after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "make-art wrote its pictures though it refused the pictures given")
endif()
