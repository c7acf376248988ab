# The page's threaded WebAssembly module needs every one of its objects compiled with -pthread
# (emscripten's threads share the module's memory), the single-threaded one none of them. So in
# the WebAssembly build each library the page links also has a twin, <library>_threads, compiled
# from the same sources in the library's own folder with -pthread and linking the twins of what
# the library links. Elsewhere this does nothing.
function(tesselon_threaded_twin library)
  if(NOT EMSCRIPTEN)
    return()
  endif()
  set(twin ${library}_threads)
  get_target_property(sources ${library} SOURCES)
  add_library(${twin} STATIC ${sources})
  target_compile_options(${twin} PRIVATE -pthread)
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES
                   INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS)
    get_target_property(values ${library} ${property})
    if(values)
      set_property(TARGET ${twin} APPEND PROPERTY ${property} ${values})
    endif()
  endforeach()
  get_target_property(links ${library} LINK_LIBRARIES)
  if(links)
    foreach(link IN LISTS links)
      if(TARGET ${link}_threads)
        target_link_libraries(${twin} PUBLIC ${link}_threads)
      else()
        target_link_libraries(${twin} PUBLIC ${link})
      endif()
    endforeach()
  endif()
endfunction()
