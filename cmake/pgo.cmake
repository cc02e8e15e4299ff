# Profile-guided optimisation (GCC only): the programs are built twice from
# the same sources inside one build. A first, instrumented build under
# pgo-training/ runs the bench, a few perft counts and a short session of each
# front end (cmake/pgo-train.cmake); the programs of this build are then
# compiled with the branch and call counts those runs wrote, and with
# link-time optimisation. The searches and counts are fixed-depth, so the
# profile of the hot code comes out the same every time. The search itself
# cannot change: only the compiler's layout and inlining decisions do.
#
# GCC names each profile file after its object file. Both builds strip their
# own build directory from that name (-fprofile-prefix-path), so the training
# build's position/CMakeFiles/talvo_position.dir/move.cpp.o writes the profile
# that the same object of this build reads. -Wmissing-profile (on by default,
# an error with -Werror) fails the build if a trained unit finds none.
#
# Included after the modules and programs exist, by both builds: the
# training build, configured with TALVO_PGO_GENERATE naming the profile
# directory, instruments; the optimised build sets up the training and reads
# its profile.

# The programs the training runs, and the module libraries they link: the
# code that gets a profile.
set(talvo_pgo_programs talvo talvo-uci talvo-perft talvo-bench talvo-book)
get_property(talvo_pgo_modules GLOBAL PROPERTY talvo_module_libraries)
set(talvo_pgo_targets ${talvo_pgo_modules} ${talvo_pgo_programs})

if(TALVO_PGO_GENERATE)
  foreach(target IN LISTS talvo_pgo_targets)
    target_compile_options(${target} PRIVATE -fprofile-generate=${TALVO_PGO_GENERATE}
                                             -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  endforeach()
  # Whatever links an instrumented module needs the profiling run-time.
  foreach(target IN LISTS talvo_pgo_modules)
    target_link_options(${target} INTERFACE -fprofile-generate=${TALVO_PGO_GENERATE})
  endforeach()
  return()
endif()

include(ExternalProject)
set(training_build ${CMAKE_BINARY_DIR}/pgo-training)
set(profile_dir ${CMAKE_BINARY_DIR}/pgo-profile)
set(trained_stamp ${CMAKE_BINARY_DIR}/pgo-trained.stamp)

# The instrumented programs, at the same places in the training build; named
# as the training build's products, so that Ninja too knows where they come
# from.
set(training_binaries)
foreach(program IN LISTS talvo_pgo_programs)
  get_target_property(dir ${program} BINARY_DIR)
  file(RELATIVE_PATH dir ${CMAKE_BINARY_DIR} ${dir})
  list(APPEND training_binaries ${training_build}/${dir}/${program})
endforeach()

# The same sources with the same options, so that every function's control
# flow matches between the two builds (GCC refuses a profile that does not).
# The default build command runs make recursively, sharing the outer -j.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
ExternalProject_Add(talvo_pgo_training
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${training_build}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
             "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
             "-DCMAKE_CXX_FLAGS_${build_type}=${CMAKE_CXX_FLAGS_${build_type}}"
             -DTALVO_WERROR=${TALVO_WERROR}
             -DTALVO_CHECK_POSITION=${TALVO_CHECK_POSITION}
             -DTALVO_TESTS=OFF -DTALVO_PGO=OFF
             -DTALVO_PGO_GENERATE=${profile_dir}
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${training_binaries}
  # The inner build is incremental; the training reruns only when one of
  # its programs changed.
  BUILD_ALWAYS ON)
add_custom_command(OUTPUT ${trained_stamp}
  COMMAND ${CMAKE_COMMAND} -DTRAINING_BUILD=${training_build} -DPROFILE_DIR=${profile_dir}
          -P ${CMAKE_CURRENT_LIST_DIR}/pgo-train.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${trained_stamp}
  DEPENDS ${training_binaries} ${CMAKE_CURRENT_LIST_DIR}/pgo-train.cmake
  COMMENT "Training the profile: bench, perft and both front ends on the instrumented build"
  VERBATIM)
add_custom_target(talvo_pgo_profile DEPENDS ${trained_stamp})
add_dependencies(talvo_pgo_profile talvo_pgo_training)

# Link-time optimisation on top lets the profile's inlining decisions cross
# the modules (make_move into the searches, the generators into perft).
foreach(target IN LISTS talvo_pgo_targets)
  target_compile_options(${target} PRIVATE -fprofile-use=${profile_dir} -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  add_dependencies(${target} talvo_pgo_profile)
  # A new profile recompiles every object that reads it.
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  list(TRANSFORM sources PREPEND ${source_dir}/ REGEX "^[^/]")
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${trained_stamp})
endforeach()
# The invariant checker runs only in checking builds and the tests, so no
# trained program links it.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/position/invariants.cpp TARGET_DIRECTORY talvo_position
             APPEND PROPERTY COMPILE_OPTIONS -Wno-missing-profile)
