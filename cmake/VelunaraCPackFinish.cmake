# Run by cpack on each package it has made (CPACK_POST_BUILD_SCRIPTS):
# packs the .deb and the tarball again in a form that depends on nothing of
# the builder's but the files, so any builder gives the same bytes. cpack
# packs members in the staging file system's order, gives the .deb's outer
# members the builder's umask and counts Installed-Size in the file
# system's blocks (tmpfs and ext4 differ); here the members are sorted by
# name, owned by root, dated SOURCE_DATE_EPOCH, with the modes the
# staging step gives, and Installed-Size is counted as dpkg-gencontrol
# counts it; the zip likewise, in UTC.
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch)
  string(TIMESTAMP epoch "%s" UTC)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/VelunaraPackageModes.cmake)
function(velunara_modes_and_times folder)
  velunara_fix_modes(${folder})
  execute_process(COMMAND find ${folder} -exec touch -h -d @${epoch} {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/repack/${name})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  if(name MATCHES "\\.deb$")
    set(root ${work}/root)
    execute_process(COMMAND dpkg-deb -R ${package} ${root} COMMAND_ERROR_IS_FATAL ANY)
    # Installed-Size in KiB as dpkg-gencontrol counts it: each file and
    # link its size rounded up, each folder (the root too) one.
    execute_process(COMMAND find ${root} -path ${root}/DEBIAN -prune -o -printf "%y %s\\n"
                    OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]+" entries "${entries}")
    set(size 0)
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^[fl] ([0-9]+)$")
        math(EXPR size "${size} + (${CMAKE_MATCH_1} + 1023) / 1024")
      else()
        math(EXPR size "${size} + 1")
      endif()
    endforeach()
    file(READ ${root}/DEBIAN/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n" control "${control}")
    file(WRITE ${root}/DEBIAN/control "${control}")
    velunara_modes_and_times(${root})
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build ${root} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  elseif(name MATCHES "\\.tar\\.gz$")
    set(root ${work}/root)
    file(MAKE_DIRECTORY ${root})
    execute_process(COMMAND tar -xzf ${package} -C ${root} COMMAND_ERROR_IS_FATAL ANY)
    velunara_modes_and_times(${root})
    file(GLOB top RELATIVE ${root} ${root}/*)
    execute_process(
      COMMAND tar --sort=name --owner=root:0 --group=root:0 --mtime=@${epoch} --format=gnu
                  -C ${root} -cf - ${top}
      COMMAND gzip -9n
      OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
  elseif(name MATCHES "\\.zip$")
    # The zip's members sorted, dated SOURCE_DATE_EPOCH in UTC (a zip's
    # times are local ones), with no owner and fixed modes. Where there is
    # no python3 (a Windows host, whose NTFS lists a folder sorted anyway)
    # the zip stays as cpack made it.
    find_program(VELUNARA_PYTHON3 python3)
    if(VELUNARA_PYTHON3)
      execute_process(COMMAND ${VELUNARA_PYTHON3} -c [=[
import sys, time, zipfile
path, epoch = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path) as made:
    members = [(info, made.read(info)) for info in made.infolist()]
stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip's dates begin in 1980
with zipfile.ZipFile(path, "w") as again:
    for info, data in sorted(members, key=lambda member: member[0].filename):
        entry = zipfile.ZipInfo(info.filename, stamp)
        entry.create_system = 3  # Unix, for the modes
        if info.is_dir():
            entry.external_attr = 0o40755 << 16
        elif (info.external_attr >> 16) & 0o111:
            entry.external_attr = 0o100755 << 16
        else:
            entry.external_attr = 0o100644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        again.writestr(entry, data, compresslevel=9)
]=] ${package} ${epoch} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endif()
  file(REMOVE_RECURSE ${work})
endforeach()
