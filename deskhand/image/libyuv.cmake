# deskhand::libyuv, the converter and scaler of the image code. Debian ships libyuv; Homebrew
# does not reliably, so on Apple the same snapshot Debian packages (version 1857, the one the
# figures in bench/RESULTS.md were measured with) is fetched and built as a static library.
if(APPLE)
  set(fetch_default ON)
else()
  set(fetch_default OFF)
endif()
option(DESKHAND_FETCH_LIBYUV "Build a pinned libyuv from source instead of using the system's" ${fetch_default})

if(DESKHAND_FETCH_LIBYUV)
  include(FetchContent)
  # SOURCE_SUBDIR names no folder: only the sources are wanted, not libyuv's own build, whose
  # CMake minimum is older than current CMake accepts.
  FetchContent_Declare(libyuv
    GIT_REPOSITORY https://chromium.googlesource.com/libyuv/libyuv
    GIT_TAG b2528b0be934de1918e20c85fc170d809eeb49ab
    SOURCE_SUBDIR no-cmake-build)
  FetchContent_MakeAvailable(libyuv)
  # Every source, as libyuv's own build compiles them: each guards its architecture-specific code.
  file(GLOB libyuv_sources ${libyuv_SOURCE_DIR}/source/*.cc)
  add_library(deskhand_libyuv STATIC ${libyuv_sources})
  target_include_directories(deskhand_libyuv SYSTEM PUBLIC ${libyuv_SOURCE_DIR}/include)
  # Third-party code: its warnings are not ours to mend.
  target_compile_options(deskhand_libyuv PRIVATE -w)
  add_library(deskhand::libyuv ALIAS deskhand_libyuv)
else()
  # libyuv ships no pkg-config file on Debian.
  find_path(LIBYUV_INCLUDE_DIR libyuv/scale.h REQUIRED)
  find_library(LIBYUV_LIBRARY yuv REQUIRED)
  add_library(deskhand::libyuv INTERFACE IMPORTED GLOBAL)
  target_include_directories(deskhand::libyuv INTERFACE ${LIBYUV_INCLUDE_DIR})
  target_link_libraries(deskhand::libyuv INTERFACE ${LIBYUV_LIBRARY})
endif()
