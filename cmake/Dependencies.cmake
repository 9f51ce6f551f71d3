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
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xrandr xtst)
pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3 fftw3f)
pkg_check_modules(HWY REQUIRED IMPORTED_TARGET libhwy)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(ZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(AUDIO REQUIRED IMPORTED_TARGET portaudio-2.0 alsa sndfile)
pkg_check_modules(XLSX REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(DNSSD REQUIRED IMPORTED_TARGET avahi-compat-libdns_sd)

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
