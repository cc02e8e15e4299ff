# The training runs of the profile-guided build (cmake/pgo.cmake), on the
# instrumented programs in TRAINING_BUILD; their counts land in PROFILE_DIR.
# cmake -DTRAINING_BUILD=DIR -DPROFILE_DIR=DIR -P pgo-train.cmake
#
# The bench dominates, as the search does in a game; perft adds the plain
# and the bulk-counting generator paths and castling, en passant and
# promotions in quantity; the front ends' sessions are short, so that their
# command handling gets a profile without weighing on the hot code.

# Counts from an earlier training would add up with these, or no longer fit
# changed sources.
file(REMOVE_RECURSE ${PROFILE_DIR})

set(kiwipete "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")

function(train)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "INPUT;STATUS" "COMMAND")
  if(NOT DEFINED arg_STATUS)
    set(arg_STATUS 0)
  endif()
  set(input)
  if(DEFINED arg_INPUT)
    set(input_file ${TRAINING_BUILD}/training-input.txt)
    file(WRITE ${input_file} "${arg_INPUT}")
    set(input INPUT_FILE ${input_file})
  endif()
  list(GET arg_COMMAND 0 program)
  execute_process(COMMAND ${TRAINING_BUILD}/${arg_COMMAND} ${input} OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL arg_STATUS)
    message(FATAL_ERROR "profile training: ${program} exited with ${status}")
  endif()
endfunction()

train(COMMAND tools/talvo-bench)
train(COMMAND tools/talvo-perft 5)
train(COMMAND tools/talvo-perft --bulk 6)
train(COMMAND tools/talvo-perft 4 ${kiwipete})
train(COMMAND tools/talvo-perft --bulk 5 ${kiwipete})
# talvo finishes the search it is in at the end of input, then exits with 1;
# talvo-uci would stop its search there, so it runs its bench command.
train(COMMAND engine/talvo INPUT "xboard\nprotover 2\npost\nsetboard ${kiwipete}\nsd 6\ngo\n" STATUS 1)
train(COMMAND engine/talvo-uci INPUT "uci\nisready\nbench 4\nquit\n")
train(COMMAND tools/talvo-book)
