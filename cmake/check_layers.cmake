# Refuses an include from a lower layer to a higher one. Run as
#   cmake -DSRC=<the src folder> -P check_layers.cmake
# Every folder of src/ lists the folders it may include besides its own; an
# include of any other folder of src/ is reported with its file and line, and
# the check fails. Headers of the system and of libraries are not looked at.
#
#   engine  <-  kits, services  <-  state  <-  config  <-  ads, effects
#           <-  gameplay + openworld, menus, drawline  <-  content  <-  app
# The level gameplay and the open world are one layer: the open world's mode
# part and manager call each other. The desktop front end knows the engine
# only; menus never reach into the gameplay (they meet it through the game
# state's LevelController).

if(NOT SRC)
  message(FATAL_ERROR "check_layers: pass -DSRC=<the src folder>")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

set(game_base engine kits services state config ads effects)
set(allowed_engine "")
set(allowed_kits engine)
set(allowed_services engine)
set(allowed_state engine)
set(allowed_config engine services state)
set(allowed_ads engine services state config)
set(allowed_effects engine state)
set(allowed_gameplay ${game_base} openworld)
set(allowed_menus ${game_base})
set(allowed_drawline ${game_base})
set(allowed_openworld ${game_base} gameplay)
set(allowed_content ${game_base} gameplay menus drawline openworld)
set(allowed_desktop engine)
set(allowed_app ${game_base} gameplay menus drawline openworld content desktop)
set(allowed_main app)

file(GLOB layers RELATIVE ${SRC} ${SRC}/*)
set(folders)
foreach(entry ${layers})
  if(IS_DIRECTORY ${SRC}/${entry})
    list(APPEND folders ${entry})
    if(NOT DEFINED allowed_${entry})
      message(SEND_ERROR "check_layers: the folder src/${entry} has no place in the layers")
    endif()
  endif()
endforeach()

set(faults 0)
file(GLOB_RECURSE sources ${SRC}/*.h ${SRC}/*.cpp)
foreach(source ${sources})
  file(RELATIVE_PATH relative ${SRC} ${source})
  if(relative MATCHES "^([^/]+)/")
    set(layer ${CMAKE_MATCH_1})
  else()
    set(layer main)
  endif()
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"/]+/")
  foreach(line ${includes})
    if(NOT line MATCHES "\"([^\"/]+)/")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    list(FIND folders ${target} known)
    if(target STREQUAL layer OR known EQUAL -1)
      continue()
    endif()
    list(FIND allowed_${layer} ${target} found)
    if(found EQUAL -1)
      message(SEND_ERROR "src/${relative}: ${layer}/ may not include ${target}/ (${line})")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "check_layers: ${faults} include(s) against the layers")
endif()
