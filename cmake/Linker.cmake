# lld links the test programs several times faster than GNU ld; scripts/setup
# installs it, and a machine without it links with the compiler's default.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" KESTROVA_HAVE_LLD)
if(KESTROVA_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
