# Every library comes from Debian's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(FLTK CONFIG REQUIRED)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
find_package(SQLite3 REQUIRED)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Cups REQUIRED)
find_package(jsoncpp CONFIG)
# The cloud codec needs RapidJSON (header-only) and cJSON.
find_package(cJSON CONFIG REQUIRED)
find_package(RapidJSON CONFIG REQUIRED)
add_library(quvo_rapidjson INTERFACE)
target_include_directories(quvo_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
find_package(GTest CONFIG)
if(NOT GTest_FOUND)
  find_package(GTest REQUIRED)
endif()

# Debian's fltk_SHARED/fltk_STATIC targets are broken; the plain ones work.
add_library(quvo_fltk INTERFACE)
# X11 for the few calls the window base makes on the server itself.
target_link_libraries(quvo_fltk INTERFACE fltk_images fltk X11)
target_include_directories(quvo_fltk SYSTEM INTERFACE ${FLTK_INCLUDE_DIRS})
