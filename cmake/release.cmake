# ql01_release: the program of `make release` (scripts/release.sh). The same object files as
# ql01, linked with Debian's static archives of everything a desktop may lack, so the archive
# holds one program file and the two libraries Debian ships only as shared objects (MNG and
# Little CMS, which DevIL calls); scripts/release-system-libs.txt lists what the system gives.
# The C++ runtime is linked in too, and --exclude-libs keeps every archive's symbols inside the
# program: the OpenGL driver, itself C++, binds to the system's newer runtime, never to this copy.

# Debian's static archives, each with the package that ships it.
set(ql_release_archives
  SDL        # libsdl1.2-dev
  caca slang ncursesw tinfo  # libcaca-dev, libslang2-dev, libncurses-dev: SDL's text-mode driver
  IL ILU     # libdevil-dev
  tiff webp Lerc jbig zstd lzma deflate jpeg  # DevIL's image libraries (libtiff-dev and its own)
  png16 z    # libpng-dev, zlib1g-dev
  GLEW GLU   # libglew-dev, libglu1-mesa-dev
  vorbisfile vorbis ogg)  # libvorbis-dev, libogg-dev
# Shared objects the archive carries: Debian ships no static archive of them.
set(ql_release_bundled mng lcms2)

set(ql_release_missing)
set(ql_release_links)
foreach(name IN LISTS ql_release_archives)
  find_library(QL_RELEASE_${name} NAMES lib${name}.a)
  if(QL_RELEASE_${name})
    list(APPEND ql_release_links ${QL_RELEASE_${name}})
  else()
    list(APPEND ql_release_missing lib${name}.a)
  endif()
endforeach()
foreach(name IN LISTS ql_release_bundled)
  find_library(QL_RELEASE_${name} NAMES lib${name}.so.1 lib${name}.so.2 lib${name}.so)
  if(NOT QL_RELEASE_${name})
    list(APPEND ql_release_missing lib${name}.so)
  endif()
endforeach()

# Our own static libraries that `target` links, depth first.
function(ql_static_closure target var)
  set(found ${${var}})
  get_target_property(type ${target} TYPE)
  set(property LINK_LIBRARIES)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(property INTERFACE_LINK_LIBRARIES)
  endif()
  get_target_property(links ${target} ${property})
  if(type STREQUAL "STATIC_LIBRARY" AND NOT target IN_LIST found)
    list(APPEND found ${target})
  endif()
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported AND NOT link IN_LIST found)
        ql_static_closure(${link} found)
      endif()
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

if(ql_release_missing)
  message(STATUS "make release needs ${ql_release_missing} (scripts/install-deps.sh installs them)")
else()
  set(ours)
  ql_static_closure(ql_entry ours)
  list(REMOVE_ITEM ours ql_entry)
  # DevIL's GIF reader and ncurses both define a global `clear`; in DevIL it is the reader's own
  # state, so a copy of its archive keeps it local to that file.
  set(il ${CMAKE_BINARY_DIR}/release/libIL.a)
  add_custom_command(OUTPUT ${il}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/release
    COMMAND ${CMAKE_OBJCOPY} --localize-symbol=clear ${QL_RELEASE_IL} ${il}
    DEPENDS ${QL_RELEASE_IL})
  add_custom_target(ql_release_il DEPENDS ${il})
  list(TRANSFORM ql_release_links REPLACE "^${QL_RELEASE_IL}$" "${il}")
  set(ql_release_paths)
  foreach(lib IN LISTS ours)
    list(APPEND ql_release_paths $<TARGET_FILE:${lib}>)
  endforeach()

  # The program's own sources, compiled once more here (ql01 is an executable, whose objects no
  # other target can take): the entry point and the generated data list.
  get_target_property(ql01_sources ql01 SOURCES)
  list(TRANSFORM ql01_sources PREPEND ${PROJECT_SOURCE_DIR}/src/ REGEX "^[^/]")
  add_executable(ql01_release EXCLUDE_FROM_ALL ${ql01_sources} cmake/arc4random.c)
  target_include_directories(ql01_release PRIVATE $<TARGET_PROPERTY:ql_entry,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(ql01_release PRIVATE $<TARGET_PROPERTY:ql_entry,INTERFACE_COMPILE_DEFINITIONS>)
  add_dependencies(ql01_release ql_release_il ${ours})
  # The bundled libraries are found in lib/ beside the program, wherever the archive lands.
  set_target_properties(ql01_release PROPERTIES BUILD_RPATH "$ORIGIN/lib")
  target_link_options(ql01_release PRIVATE -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL -Wl,--as-needed)
  target_link_libraries(ql01_release PRIVATE -Wl,--start-group ${ql_release_paths} ${ql_release_links}
                        -Wl,--end-group ${QL_RELEASE_mng} ${QL_RELEASE_lcms2}
                        OpenGL::GL X11 Xext asound pulse-simple pulse Threads::Threads dl m)
endif()
