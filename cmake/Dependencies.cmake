# Debian packages the engine builds on (installed by scripts/setup-deps).
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(box2d CONFIG REQUIRED)
find_package(astcenc CONFIG REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)
# The shader language's scanner and grammar are generated (flex, bison).
find_package(FLEX 2.6 REQUIRED)
find_package(BISON 3.0 REQUIRED)

pkg_check_modules(VORLA_LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(VORLA_XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(VORLA_GC REQUIRED IMPORTED_TARGET bdw-gc)
pkg_check_modules(VORLA_EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(VORLA_GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(VORLA_GLU REQUIRED IMPORTED_TARGET glu)

add_library(vorla::lz4 ALIAS PkgConfig::VORLA_LZ4)
add_library(vorla::xxhash ALIAS PkgConfig::VORLA_XXHASH)
add_library(vorla::gc ALIAS PkgConfig::VORLA_GC)
add_library(vorla::egl ALIAS PkgConfig::VORLA_EGL)
add_library(vorla::gles ALIAS PkgConfig::VORLA_GLES)
add_library(vorla::glu ALIAS PkgConfig::VORLA_GLU)

# sparsehash is header-only.
find_path(VORLA_SPARSEHASH_INCLUDE sparsehash/dense_hash_map REQUIRED)
add_library(vorla_sparsehash INTERFACE)
target_include_directories(vorla_sparsehash SYSTEM INTERFACE ${VORLA_SPARSEHASH_INCLUDE})
add_library(vorla::sparsehash ALIAS vorla_sparsehash)

# stb is header-only.
find_path(VORLA_STB_INCLUDE stb/stb_image_resize.h REQUIRED)
add_library(vorla_stb INTERFACE)
target_include_directories(vorla_stb SYSTEM INTERFACE ${VORLA_STB_INCLUDE})
add_library(vorla::stb ALIAS vorla_stb)

# The LZMA SDK decoder ships as C sources beside its headers (lzma-dev); compile
# it from the installed package.
find_path(VORLA_LZMA_SDK_DIR LzmaDec.c PATHS /usr/include/lzma REQUIRED NO_DEFAULT_PATH)
add_library(vorla_lzmadec STATIC ${VORLA_LZMA_SDK_DIR}/LzmaDec.c)
target_include_directories(vorla_lzmadec SYSTEM PUBLIC ${VORLA_LZMA_SDK_DIR})
target_compile_definitions(vorla_lzmadec PUBLIC _7ZIP_ST)
set_target_properties(vorla_lzmadec PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(vorla_lzmadec PRIVATE -w)
add_library(vorla::lzmadec ALIAS vorla_lzmadec)

# SDL2 (libsdl2-dev): the desktop window of the player where a display exists.
pkg_check_modules(VORLA_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(vorla::sdl2 ALIAS PkgConfig::VORLA_SDL2)

# Bullet (libbullet-dev, single precision): the rigid-body world under the 3D physics kit's
# stand-in (Platform/physx/).
pkg_check_modules(VORLA_BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(vorla::bullet ALIAS PkgConfig::VORLA_BULLET)

# libplist (libplist-dev): the application bundle's Info.plist.
pkg_check_modules(VORLA_PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
add_library(vorla::plist ALIAS PkgConfig::VORLA_PLIST)

# FFmpeg (libavformat-dev, libavcodec-dev, libswscale-dev): the media kit's stand-in demuxes,
# decodes and converts video files.
pkg_check_modules(VORLA_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
add_library(vorla::ffmpeg ALIAS PkgConfig::VORLA_FFMPEG)
