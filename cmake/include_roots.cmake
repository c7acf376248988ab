# tesselon_include_root(<target> <folder>)
#
# Gives <target>, and what links it, the folder <folder> of the source tree (engine,
# headless_host/state...) on the include path and no other folder of the tree, so that the
# compiler stops an include of a part the target does not link. Includes keep their paths from
# the tree's root ("engine/tile_geometry.h"): the build folder's include-roots/<name>/ holds one
# link, named after the folder, to the source folder, and that is the target's include directory.
# Targets of one folder share its root.
function(tesselon_include_root target folder)
  string(REPLACE "/" "-" name ${folder})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  if(NOT IS_SYMLINK ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
  # A header reached through the link is named in the objects (assertion messages, debug
  # information) as it is in the tree, as a header reached directly is, so that the bytes do not
  # depend on which way the compiler found it.
  target_compile_options(${target} ${scope} -ffile-prefix-map=${root}/=)
endfunction()
