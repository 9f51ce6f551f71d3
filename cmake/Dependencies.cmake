# Every outside library the program uses, found once and exposed as imported targets.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Sql Network OpenGL OpenGLWidgets PrintSupport Test)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(TBB REQUIRED COMPONENTS tbb)

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
pkg_check_modules(GLUT REQUIRED IMPORTED_TARGET glut)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xi xrandr xtst)
pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3 fftw3f)
pkg_check_modules(HWY REQUIRED IMPORTED_TARGET libhwy)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(ZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(AUDIO REQUIRED IMPORTED_TARGET portaudio-2.0 sndfile)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(XLSX REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(DNSSD REQUIRED IMPORTED_TARGET avahi-compat-libdns_sd)

# FFTW's threads libraries, for the plans whose jobs run as the program's parallel work.
find_library(FFTW3F_THREADS_LIBRARY NAMES fftw3f_threads REQUIRED)
find_library(FFTW3_THREADS_LIBRARY NAMES fftw3_threads REQUIRED)
add_library(tp_fftw INTERFACE)
target_link_libraries(tp_fftw INTERFACE ${FFTW3F_THREADS_LIBRARY} ${FFTW3_THREADS_LIBRARY} PkgConfig::FFTW)

# The media, audio and game-pad libraries are opened when first used (platform/libraries), not
# linked: the program compiles against their headers only, with their compile flags. Tests that call
# them directly link them.
function(tp_headers_only name imported)
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${name} INTERFACE $<TARGET_PROPERTY:${imported},INTERFACE_COMPILE_OPTIONS>)
endfunction()
tp_headers_only(tp_ffmpeg_headers PkgConfig::FFMPEG)
tp_headers_only(tp_audio_headers PkgConfig::AUDIO)
tp_headers_only(tp_sdl2_headers PkgConfig::SDL2)

# cminpack ships no pkg-config file on every release; look for it directly.
find_path(CMINPACK_INCLUDE_DIR cminpack.h PATH_SUFFIXES cminpack-1 cminpack REQUIRED)
find_library(CMINPACK_LIBRARY NAMES cminpack REQUIRED)
add_library(tp_cminpack INTERFACE)
target_include_directories(tp_cminpack INTERFACE ${CMINPACK_INCLUDE_DIR})
target_link_libraries(tp_cminpack INTERFACE ${CMINPACK_LIBRARY} m)

# Highway's kernels are compiled once per instruction set and chosen at run time. SSSE3 (no SSE4) and
# the AVX-512 extensions beyond the base set gain nothing for float loops and only cost build time.
# Contraction into fused multiply-adds is off, so that every vector form rounds like its scalar form.
add_library(tp_vector_kernels INTERFACE)
target_link_libraries(tp_vector_kernels INTERFACE PkgConfig::HWY)
target_compile_definitions(tp_vector_kernels INTERFACE "HWY_DISABLED_TARGETS=(HWY_SSSE3|HWY_AVX3_DL)")
target_compile_options(tp_vector_kernels INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-ffp-contract=off>)
