# The level scenarios: tests/scenarios/levels/level.scn.in filled for every environment and row of
# levels.txt (written by tools/levels/make_levels.py): "level" rows driven by the driving input,
# "keys" rows played as a new player plays them, the objective card read and the keys pressed.
# sr_level_scenarios(DIR NAMES) writes DIR/<environment>_level_<n>[_keys].scn and sets NAMES to
# their names; the tests run them all, the level benchmark plays some.
function(sr_level_scenarios out_dir names_var)
  set(level_dir ${PROJECT_SOURCE_DIR}/tests/scenarios/levels)
  set(names "")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${level_dir}/level.scn.in ${level_dir}/levels.txt)
  file(READ ${level_dir}/level.scn.in level_template)
  file(STRINGS ${level_dir}/levels.txt level_rows REGEX "^(environment|level|keys|total) ")
  set(level_environments "")
  set(level_plays "")
  foreach(row ${level_rows})
    if(row MATCHES "^total ([0-9]+)$")
      set(level_total ${CMAKE_MATCH_1})
    elseif(row MATCHES "^environment ")
      list(APPEND level_environments "${row}")
    else()
      list(APPEND level_plays "${row}")
    endif()
  endforeach()
  set(level_on_foot "# On foot first: the officer steps up to the parked bus and gets in; the countdown starts then.
teleport Officer onto GetInVolume
until active GameplayCanvas/GetInBtn true within 5s
click GameplayCanvas/GetInBtn
until active \"VCX Car Controls C\" true within 5s
")
  foreach(environment ${level_environments})
    # environment WORD INDEX SELECTED-KEY UNLOCKED-KEY TOTAL-KEY TITLE...
    if(NOT environment MATCHES "^environment ([a-z]+) ([0-9]+) ([A-Za-z0-9]+) ([A-Za-z0-9]+) ([A-Za-z0-9]+) (.+)$")
      message(FATAL_ERROR "levels.txt: not an environment row: ${environment}")
    endif()
    set(word ${CMAKE_MATCH_1})
    set(fill ENVIRONMENT ${CMAKE_MATCH_2} SELECTED ${CMAKE_MATCH_3} UNLOCKED ${CMAKE_MATCH_4} TOTAL_KEY ${CMAKE_MATCH_5}
             TITLE "${CMAKE_MATCH_6}" TOTAL ${level_total})
    foreach(play ${level_plays})
      # level N SECONDS drive|foot, or keys N SECONDS READ drive|foot
      if(play MATCHES "^level ([0-9]+) ([0-9]+) (drive|foot)$")
        set(n ${CMAKE_MATCH_1})
        set(name ${word}_level_${n})
        set(play_fill WITHIN ${CMAKE_MATCH_2} KEYS "" CARD "" HOW "")
      elseif(play MATCHES "^keys ([0-9]+) ([0-9]+) ([0-9.]+) (drive|foot)$")
        set(n ${CMAKE_MATCH_1})
        set(name ${word}_level_${n}_keys)
        set(play_fill WITHIN ${CMAKE_MATCH_2} KEYS "keys " HOW ", played on the keyboard after reading the objective card"
                      CARD "until active GameplayCanvas/ObjectiveScreen true within 10s
advance ${CMAKE_MATCH_3}s
click GameplayCanvas/ObjectiveScreen/Panel/StartBtn
")
      else()
        message(FATAL_ERROR "levels.txt: not a level row: ${play}")
      endif()
      set(start "")
      if(play MATCHES " foot$")
        set(start "${level_on_foot}")
      endif()
      math(EXPR next "${n} + 1")
      set(text "${level_template}")
      string(REPLACE "{START}" "${start}" text "${text}")
      string(REPLACE "{LEVEL}" "${n}" text "${text}")
      string(REPLACE "{NEXT}" "${next}" text "${text}")
      set(pairs "${fill};${play_fill}")  # quoted: the empty values stay
      list(LENGTH pairs count)
      math(EXPR last "${count} - 1")
      foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET pairs ${i} key)
        list(GET pairs ${j} value)
        string(REPLACE "{${key}}" "${value}" text "${text}")
      endforeach()
      file(WRITE ${out_dir}/${name}.scn "${text}")
      list(APPEND names ${name})
    endforeach()
  endforeach()
  set(${names_var} ${names} PARENT_SCOPE)
endfunction()
