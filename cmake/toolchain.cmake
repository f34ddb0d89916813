# Language, warnings, sanitizers, and what keeps the build fast.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -Wsuggest-override -Werror -ffp-contract=off)
add_compile_definitions(GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 raises these falsely inside the standard library's strings, optionals and vectors.
    add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-array-bounds)
    # A type of a source file's own that holds one of its unnamed namespace is no fault, but GCC says it is when the
    # source is one of a batch compiled together, as it cannot tell that file from a header.
    add_compile_options(-Wno-subobject-linkage)
    add_compile_options(-fpch-preprocess)
else()
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

if(HOLDVANE_SANITIZERS)
    add_compile_options(-fsanitize=${HOLDVANE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    if(HOLDVANE_SANITIZERS MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # The check of stack frames used after their return is never switched on at run time, so no function pays
        # for its test of whether it is: a twentieth of the build.
        add_compile_options(-fsanitize-address-use-after-return=never)
    endif()
    add_link_options(-fsanitize=${HOLDVANE_SANITIZERS})
    if(HOLDVANE_SANITIZERS MATCHES "fuzzer-no-link")
        # The fuzzers' coverage counters go only into the code that reads what comes from outside, and into the
        # fuzzers' own: they steer the fuzzers there, and elsewhere (drawing, the scene, the menus, the tests) they
        # would only slow every test of the build and its compiling, by about a tenth. The list's name carries a
        # digest of its text, so that the compiler cache sees a change of it; the cache hands the compiler paths
        # relative to the build folder, so a pattern starts with the folder's own name.
        set(fuzzed_folders
            src/engine/core src/engine/io src/engine/math src/engine/net src/engine/reflect src/engine/resources
            src/engine/session src/data src/foundation src/framework src/garage/cars src/platform src/vehicle
            src/voxel/io src/voxel/objects/shapes src/voxel/storage tests/fuzz)
        list(TRANSFORM fuzzed_folders REPLACE "(.+)" "src:*\\1/*")
        list(APPEND fuzzed_folders "fun:*")
        list(JOIN fuzzed_folders "\n" coverage_list)
        string(MD5 digest "${coverage_list}")
        set(coverage_file "${CMAKE_BINARY_DIR}/fuzz-coverage-${digest}.txt")
        file(WRITE "${coverage_file}" "${coverage_list}\n")
        add_compile_options(-fsanitize-coverage-allowlist=${coverage_file})
    endif()
    add_compile_definitions(HOLDVANE_DEBUG _GLIBCXX_ASSERTIONS)
endif()

if(HOLDVANE_LIBRARY_KIND STREQUAL "SHARED")
    # Every object may end up in a shared library, and all of them share one precompiled header, so all are built
    # position-independent alike.
    # Nothing outside them takes the place of the libraries' own functions, so calls within a library are direct
    # and may be inlined, as they are in a program linked whole.
    add_compile_options(-fPIC -fno-semantic-interposition)
    # The same holds for the functions that every library keeps a copy of (inline functions, templates and the
    # virtual functions of its vtables): each library binds its own as it is linked, so a program starts without
    # looking up hundreds of thousands of names. Data is still shared, one copy for all.
    string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold -Wl,--as-needed)
endif()

# Thin archives only list their objects, so changing one file does not copy all the others.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_FINISH "")

# With these settings a second checkout builds from the first one's cache, precompiled header included.
find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "${CCACHE}")
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
