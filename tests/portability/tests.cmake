# The programs on other CPUs, under Debian's qemu-user: a Core 2 (no POPCNT: the portable
# code) and a Nehalem (POPCNT: the code built for it). Each runs the bench signature and a
# perft count in the tools, and a short search in the engine.
find_program(QEMU_X86_64 qemu-x86_64)
find_program(QEMU_I386 qemu-i386)
if(NOT QEMU_X86_64 OR NOT QEMU_I386)
  message(WARNING "qemu-user not found (scripts/install-deps installs it): no portability tests")
  return()
endif()

if(QUANDREL_PROGRAMS STREQUAL "quandrel")
  set(suffix "")
  set(qemu ${QEMU_X86_64})
elseif(QUANDREL_PROGRAMS STREQUAL "quandrel32")
  set(suffix 32)
  set(qemu ${QEMU_I386})
else()
  return()
endif()
set(PORTABILITY_CPUS core2duo Nehalem)
# name|arguments|expected output
set(PORTABILITY_TOOL_RUNS
    "bench|bench ${BENCH_SIGNATURE_DEPTH}|Nodes searched: ${BENCH_SIGNATURE_NODES}\n"
    "perft_kiwipete|perft 3 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'|Nodes searched: 97862\n")
foreach(cpu ${PORTABILITY_CPUS})
  foreach(run ${PORTABILITY_TOOL_RUNS})
    string(REPLACE "|" ";" r "${run}")
    list(GET r 0 name)
    list(GET r 1 args)
    list(GET r 2 expected)
    separate_arguments(args UNIX_COMMAND "${args}")
    set(test portability.${cpu}.quandrel-tools${suffix}.${name})
    add_test(NAME ${test} COMMAND ${qemu} -cpu ${cpu} ${QUANDREL_TOOLS} ${args})
    set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" LABELS "portability" TIMEOUT 300)
  endforeach()
  set(test portability.${cpu}.quandrel${suffix}.search)
  add_test(NAME ${test}
           COMMAND sh -c "printf 'xboard\\nprotover 2\\nnew\\nsd 3\\ngo\\n' | ${qemu} -cpu ${cpu} \"$0\""
                   ${QUANDREL_ENGINE})
  set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "feature .*done=1.*Nodes: [0-9]+" LABELS "portability"
                                          TIMEOUT 300)
endforeach()
