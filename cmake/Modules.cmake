# One static library per src/<folder>, made from every source file in it, so
# that adding a file never needs an edit here. Each library links the ones
# declared before it (the layers below it). A subfolder is either a part of
# its folder's library, named after PARTS (src/editor/canvas is part of
# pictova_editor), or a library of its own (src/platform/x11 is
# pictova_platform_x11): that one builds on its folder's library and the
# libraries it names, and the libraries declared after it link it.
#   pictova_module(<folder> <link libraries>... [PARTS <subfolder>...])
set(PICTOVA_MODULES "")

function(pictova_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PARTS")
  set(cpp "")
  set(sources "")
  foreach(folder ${name} ${arg_PARTS})
    if(NOT folder STREQUAL name)
      set(folder ${name}/${folder})
    endif()
    file(GLOB found_cpp CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${folder}/*.h
      ${CMAKE_SOURCE_DIR}/src/${folder}/*.qrc)
    list(APPEND cpp ${found_cpp})
    list(APPEND sources ${found})
  endforeach()
  if(NOT cpp)
    return()
  endif()
  string(REPLACE "/" "_" target pictova_${name})
  set(below ${PICTOVA_MODULES})
  if(name MATCHES "/")
    get_filename_component(folder ${name} DIRECTORY)
    string(REPLACE "/" "_" below pictova_${folder})
  endif()
  add_library(${target} STATIC ${cpp} ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${below} ${arg_UNPARSED_ARGUMENTS})
  list(APPEND PICTOVA_MODULES ${target})
  set(PICTOVA_MODULES ${PICTOVA_MODULES} PARENT_SCOPE)
endfunction()

# tests/<folder>/**/*.cpp: one Qt Test program per file (a folder's tests may
# sit in subfolders that follow its sources, tests/editor/canvas, ...), linked with
# pictova_<folder>, or with the library of its subfolder when that is a
# library of its own (tests/platform/x11 with pictova_platform_x11). A file
# whose name starts with "x11_" needs a real X server and is labelled x11;
# the rest run on the offscreen platform.
function(pictova_tests)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir ${dirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(folder ${dir} NAME)
    if(NOT TARGET pictova_${folder})
      continue()
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER files EXCLUDE REGEX "^${dir}/(.+/)?support/")
    file(GLOB support CONFIGURE_DEPENDS ${dir}/support/*.cpp ${dir}/support/*.h)
    foreach(file ${files})
      get_filename_component(stem ${file} NAME_WE)
      set(exe test_${folder}_${stem})
      # The library the test is linked with: its folder's, or that of the
      # subfolder it sits in when the subfolder is a library of its own.
      set(tested pictova_${folder})
      file(RELATIVE_PATH within ${dir} ${file})
      if(within MATCHES "^([^/]+)/")
        if(TARGET pictova_${folder}_${CMAKE_MATCH_1})
          set(tested pictova_${folder}_${CMAKE_MATCH_1})
        endif()
      endif()
      add_executable(${exe} ${file} ${support})
      target_include_directories(${exe} PRIVATE ${dir} ${CMAKE_SOURCE_DIR}/tests)
      target_link_libraries(${exe} PRIVATE ${tested} Qt6::Test)
      # Waits for states are bounded by what a loaded machine needs.
      target_compile_options(${exe} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/common/Waits.h)
      target_compile_definitions(${exe} PRIVATE
        PICTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        PICTOVA_BINARY_DIR="${CMAKE_BINARY_DIR}")
      add_test(NAME ${folder}.${stem} COMMAND ${exe})
      if(stem MATCHES "^x11_")
        set_tests_properties(${folder}.${stem} PROPERTIES LABELS x11 RUN_SERIAL ON
          ENVIRONMENT "QT_QPA_PLATFORM=xcb")
      else()
        set_tests_properties(${folder}.${stem} PROPERTIES
          ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
      endif()
    endforeach()
  endforeach()
endfunction()

# bench/*.cpp: one Google Benchmark program per file, linked with every library.
# They are built with everything else, so that a change can't leave one
# uncompilable; only `make bench` runs them.
function(pictova_benchmarks)
  if(NOT benchmark_FOUND)
    return()
  endif()
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    add_executable(bench_${stem} ${file})
    target_link_libraries(bench_${stem} PRIVATE ${PICTOVA_MODULES} benchmark::benchmark)
    # Linked as the application is: only the libraries it calls are loaded,
    # so the documentation runs' web engine doesn't count in its memory.
    target_link_options(bench_${stem} PRIVATE -Wl,--no-as-needed,-lc,--as-needed)
    target_include_directories(bench_${stem} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
    list(APPEND benches bench_${stem})
  endforeach()
  if(benches)
    add_custom_target(benchmarks DEPENDS ${benches})
  endif()
endfunction()
