# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DSYMULACJE_ARM64_LIBRARIES=<dir from scripts/arm64-libraries.sh>
# The programs run under qemu-aarch64 -L /usr/aarch64-linux-gnu. libpng and
# zlib come as static archives from SYMULACJE_ARM64_LIBRARIES, so the
# programs need nothing beyond the C and C++ runtime that the cross
# compiler brings.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Try-compiles see the same setting.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SYMULACJE_ARM64_LIBRARIES)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${SYMULACJE_ARM64_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Without this pkg-config hands the host's libraries (libsixel, SDL2) to the
# ARM linker.
set(ENV{PKG_CONFIG_LIBDIR} "${SYMULACJE_ARM64_LIBRARIES}/usr/lib/aarch64-linux-gnu/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SYMULACJE_ARM64_LIBRARIES}")
