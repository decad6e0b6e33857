# What keeps builds short: a compiler cache shared between checkouts, the
# heavy headers compiled once per target instead of once per file, a fast
# linker, and no more debug information than a backtrace needs.

option(TARN_CCACHE "Compile through ccache where it is installed" ON)
find_program(TARN_CCACHE_PROGRAM ccache)
set(TARN_USING_CCACHE OFF)
if(TARN_CCACHE AND TARN_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(TARN_USING_CCACHE ON)
  # Paths under the checkout are hashed (and compiled) relative to it and the
  # build folder is left out of the hash, so a clean clone in another folder
  # reuses what an earlier build warmed. Depend mode takes the included files
  # from the compiler's own dependency output instead of running the
  # preprocessor a second time on a miss. A precompiled header is hundreds of
  # megabytes: ccache hashes the checksum written beside it instead (see
  # tarn_precompile_headers), and the sloppiness lets it be used at all.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_DEPEND=1
      CCACHE_PCH_EXTSUM=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${TARN_CCACHE_PROGRAM})
endif()

# A linker that takes a second where the default takes many, for the
# executables that link Qt and the whole GUI library.
foreach(linker mold lld)
  find_program(TARN_LINKER_${linker} ld.${linker})
  if(TARN_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

# Line tables are enough for backtraces and for the sanitizers' reports; full
# debug information doubled the time spent compiling the template-heavy tests.
# (The last -g option given wins over CMake's -g.)
add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-g1>)

# Qt Widgets headers that most files of the client and its widget tests use.
set(TARN_QT_PCH_HEADERS
  <QApplication> <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit>
  <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QPointer> <QTimer> <QString>
  <QStringList> <QPainter> <QFileDialog> <QAction>
  <string> <vector> <functional> <memory>)

# tarn_add_pch(NAME LIBRARIES ... OPTIONS ... HEADERS ...): a precompiled
# header of its own, for targets that share the libraries (and so the
# defines) and the options given. Its own target, because ccache hashes the
# checksum written beside it in place of the header itself, and that checksum
# must be made before the files that use it but after the header.
function(tarn_add_pch name)
  cmake_parse_arguments(arg "" "" "LIBRARIES;OPTIONS;HEADERS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only the precompiled header of this target is used.\n")
  add_library(${name} STATIC ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  target_compile_options(${name} PRIVATE ${arg_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
  if(TARN_USING_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(pch ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.gch)
    add_custom_command(OUTPUT ${pch}.sum
      COMMAND ${CMAKE_COMMAND} -DPCH=${pch} -P ${PROJECT_SOURCE_DIR}/cmake/PchChecksum.cmake
      DEPENDS ${pch} VERBATIM)
    add_custom_target(${name}_sum DEPENDS ${pch}.sum)
    set_target_properties(${name} PROPERTIES TARN_PCH_SUM ${pch}.sum)
  endif()
endfunction()

# tarn_use_pch(TARGET PCH): compiles every file of TARGET with that header.
function(tarn_use_pch target pch)
  target_precompile_headers(${target} REUSE_FROM ${pch})
  get_target_property(sum ${pch} TARN_PCH_SUM)
  if(NOT sum)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$")
      set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${sum})
    endif()
  endforeach()
endfunction()
