// How a sibling module library carries its four-part file version (major.minor.release.build),
// the counterpart of a Windows version resource. A library writes, in one of its sources:
//
//     #include "common/moduleversion.h"
//     ZORVIK_MODULE_VERSION(1, 0, 0, 3)
//
// which puts the text "ZORVIK-FILE-VERSION:1.0.0.3" (zero-terminated) into the library's data and
// exports ZorvikFileVersion() returning "1.0.0.3". ModuleVersion (siblinglaunch.h) reads the
// text from the file without loading the library, so that a library can be checked, replaced by
// the update program and only then loaded.
#pragma once

#define ZORVIK_FILE_VERSION_MARKER "ZORVIK-FILE-VERSION:"

#define ZORVIK_MODULE_VERSION(major, minor, release, build)                                            \
    extern "C" __attribute__((visibility("default"), used)) const char zorvik_file_version[] =       \
        ZORVIK_FILE_VERSION_MARKER #major "." #minor "." #release "." #build;                        \
    extern "C" __attribute__((visibility("default"))) const char* ZorvikFileVersion() {              \
        return zorvik_file_version + sizeof(ZORVIK_FILE_VERSION_MARKER) - 1;                         \
    }
