# The icon files an install holds: the game's icon at every size of the
# desktop's icon theme, and the scalable one where assets/ has it, each
# installed from assets/. Included by the install and package tests.
set(velunara_icon_sizes 16 22 24 32 48 64 128 256)
# The icon's name: the package's (-DPACKAGE=...), velunara by default.
set(velunara_icon_name velunara)
if(PACKAGE)
  set(velunara_icon_name ${PACKAGE})
endif()

# `out`: the icon files' paths under `theme` (a folder laid out as the
# hicolor theme is), for the art in `assets`.
function(velunara_icon_files theme assets out)
  set(files)
  foreach(size ${velunara_icon_sizes})
    list(APPEND files ${theme}/${size}x${size}/apps/${velunara_icon_name}.png)
  endforeach()
  if(EXISTS ${assets}/icon.svg)
    list(APPEND files ${theme}/scalable/apps/${velunara_icon_name}.svg)
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# `out`: "<width> <height> <bit depth> <colour type>" of a PNG, read from the
# header chunk that follows its signature.
function(velunara_png_header png out)
  file(READ ${png} header LIMIT 26 HEX)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452")
    set(${out} "not a PNG" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  string(SUBSTRING "${header}" 48 2 depth)
  string(SUBSTRING "${header}" 50 2 colour)
  foreach(field width height depth colour)
    math(EXPR ${field} "0x${${field}}")
  endforeach()
  set(${out} "${width} ${height} ${depth} ${colour}" PARENT_SCOPE)
endfunction()

# Fails unless each icon in `theme` is its file in `assets` and is as large
# as its folder says, in true colour with alpha (8 bits a channel, colour
# type 6), and the scalable one is assets' icon.svg.
function(velunara_check_icons theme assets what)
  foreach(size ${velunara_icon_sizes})
    set(icon ${theme}/${size}x${size}/apps/${velunara_icon_name}.png)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${icon} ${assets}/icon-${size}.png
                    RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "the ${what}'s ${size} x ${size} icon is not ${assets}/icon-${size}.png")
    endif()
    velunara_png_header(${icon} found)
    if(NOT found STREQUAL "${size} ${size} 8 6")
      message(FATAL_ERROR "the ${what}'s ${size} x ${size} icon is no ${size} x ${size} "
                          "picture in true colour with alpha: ${found}")
    endif()
  endforeach()
  if(EXISTS ${assets}/icon.svg)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${theme}/scalable/apps/${velunara_icon_name}.svg
                            ${assets}/icon.svg RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "the ${what}'s scalable icon is not ${assets}/icon.svg")
    endif()
  endif()
endfunction()
