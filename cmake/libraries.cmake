# The subsystem libraries and the two conversions, one library each, in their
# dependency order. Included by the main build and by the fuzz build, which
# sets WPQLX_SOURCE_ROOT, WPQLX_CURSES_LIBRARIES and, for its coverage and
# sanitizer instrumentation, WPQLX_LIBRARY_OPTIONS.
set(WPQLX_SRC ${WPQLX_SOURCE_ROOT}/src)

# Each folder's sources are picked up as they appear.
function(wpqlx_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${WPQLX_SRC}/${name}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${WPQLX_SRC})
  target_compile_options(${name} PRIVATE ${WPQLX_LIBRARY_OPTIONS})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

wpqlx_library(console ${WPQLX_CURSES_LIBRARIES})
target_include_directories(console PRIVATE ${CURSES_INCLUDE_DIRS})
wpqlx_library(shell console)
wpqlx_library(fonts shell)
wpqlx_library(wpread fonts)
wpqlx_library(qlxread fonts)
wpqlx_library(qlxwrite wpread qlxread)
wpqlx_library(wpwrite qlxread)

# The one conversion entry point of each direction (src/programs), which the
# programs, the fuzz targets and the tests share.
add_library(wp2qlx_conversion STATIC ${WPQLX_SRC}/programs/wp2qlx_conversion.cpp)
target_compile_options(wp2qlx_conversion PRIVATE ${WPQLX_LIBRARY_OPTIONS})
target_link_libraries(wp2qlx_conversion PUBLIC qlxwrite)
add_library(qlx2wp_conversion STATIC ${WPQLX_SRC}/programs/qlx2wp_conversion.cpp)
target_compile_options(qlx2wp_conversion PRIVATE ${WPQLX_LIBRARY_OPTIONS})
target_link_libraries(qlx2wp_conversion PUBLIC wpwrite)
