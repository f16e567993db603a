# Every third-party library comes from a Debian package (scripts/setup).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(GTest REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

# libphonenumber ships no CMake or pkg-config file on Debian.
# Its headers use protobuf types, so protobuf is linked beside it.
find_library(PHONENUMBER_LIBRARY phonenumber REQUIRED)
find_path(PHONENUMBER_INCLUDE_DIR phonenumbers/phonenumberutil.h REQUIRED)
find_package(Protobuf REQUIRED)
add_library(kestrova_phonenumber INTERFACE)
target_link_libraries(kestrova_phonenumber INTERFACE ${PHONENUMBER_LIBRARY} protobuf::libprotobuf)
target_include_directories(kestrova_phonenumber INTERFACE ${PHONENUMBER_INCLUDE_DIR})

# cpp-httplib is header-only plus a small shared library; used by test servers.
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
find_library(HTTPLIB_LIBRARY cpp-httplib REQUIRED)
add_library(kestrova_httplib INTERFACE)
target_include_directories(kestrova_httplib INTERFACE ${HTTPLIB_INCLUDE_DIR})
target_link_libraries(kestrova_httplib INTERFACE ${HTTPLIB_LIBRARY} Threads::Threads OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB)

if(KESTROVA_BENCH)
  find_package(benchmark REQUIRED)
endif()
