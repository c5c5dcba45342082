# The icon files an install holds: the game's icon at every size of the
# desktop's icon theme, and its shapes as SVG, each installed from assets/.
# Included by the install and package tests.
set(velunara_icon_sizes 16 22 24 32 48 64 128 256)

# `out`: the icon files' paths under `prefix`.
function(velunara_icon_files prefix out)
  set(files)
  foreach(size ${velunara_icon_sizes})
    list(APPEND files ${prefix}/share/icons/hicolor/${size}x${size}/apps/velunara.png)
  endforeach()
  list(APPEND files ${prefix}/share/icons/hicolor/scalable/apps/velunara.svg)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Fails unless each icon under `root` + `prefix` is its file in `assets`, and
# each picture is as large as its folder says (64 x 64: the window's icon).
function(velunara_check_icons root prefix assets what)
  set(theme ${root}${prefix}/share/icons/hicolor)
  foreach(size ${velunara_icon_sizes})
    set(icon ${theme}/${size}x${size}/apps/velunara.png)
    if(size EQUAL 64)
      set(asset ${assets}/icon.png)
    else()
      set(asset ${assets}/icon-${size}.png)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${icon} ${asset}
                    RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "the ${what}'s ${size} x ${size} icon is not ${asset}")
    endif()
    # A PNG's width and height follow its signature, as 32-bit numbers.
    file(READ ${icon} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 16 found)
    math(EXPR digits "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "0000000" digits "${digits}")
    string(LENGTH "${digits}" length)
    math(EXPR from "${length} - 8")
    string(SUBSTRING "${digits}" ${from} 8 digits)
    if(NOT found STREQUAL "${digits}${digits}")
      message(FATAL_ERROR "the ${what}'s ${size} x ${size} icon is of another size: ${found}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${theme}/scalable/apps/velunara.svg
                          ${assets}/icon.svg RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "the ${what}'s scalable icon is not ${assets}/icon.svg")
  endif()
endfunction()
