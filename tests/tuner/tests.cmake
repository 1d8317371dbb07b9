# The tuning tools end to end (selfplay, tune, the table read back), on this tree's tools.
if(QUANDREL_PROGRAMS STREQUAL "tsan")
  return()
endif()
add_test(NAME tuner.smoke.${QUANDREL_PROGRAMS}
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tuner_smoke.py ${QUANDREL_TOOLS})
set_tests_properties(tuner.smoke.${QUANDREL_PROGRAMS} PROPERTIES LABELS "smoke;tuner" TIMEOUT 300 PROCESSORS 2)
quandrel_blackbox_tests(tuner.smoke.${QUANDREL_PROGRAMS})

# The network's training positions (datagen): whole records, resumed after the last game.
add_test(NAME tuner.datagen.${QUANDREL_PROGRAMS}
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/datagen_smoke.py ${QUANDREL_TOOLS})
set_tests_properties(tuner.datagen.${QUANDREL_PROGRAMS} PROPERTIES LABELS "smoke;tuner" TIMEOUT 300 PROCESSORS 2)
quandrel_blackbox_tests(tuner.datagen.${QUANDREL_PROGRAMS})
