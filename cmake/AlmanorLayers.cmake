# The layers point one way: platform -> core -> settings -> ui -> tree base ->
# screens -> shell and command line. Configuration fails when an include line
# or a link goes from a lower folder to a higher one.

# The rank of each folder of src/ (the longest matching prefix counts).
set(ALMANOR_LAYER_RANKS
  "platform=0" "data=1" "calc=2" "allergens/core=2" "reference/import=2" "exchange=2" "reports/core=3"
  "reports/label=4" "settings=5" "ui=6" "tree=7"
  "ingredients=8" "recipes=8" "reference=8" "allergens=8" "reports=8"
  "reports/labelwindow=8" "maintenance=8" "exchange/ui=8" "shell=9" "cli=9")

function(almanor_layer_rank path out)
  set(best_length -1)
  set(best_rank "")
  foreach(entry ${ALMANOR_LAYER_RANKS})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 rank)
    string(LENGTH "${folder}" length)
    if((path STREQUAL folder OR path MATCHES "^${folder}/") AND length GREATER best_length)
      set(best_length ${length})
      set(best_rank ${rank})
    endif()
  endforeach()
  set(${out} "${best_rank}" PARENT_SCOPE)
endfunction()

# Include lines: a file may include its own folder's headers and those of
# lower ranks; the ingredient screens never include the recipe screens.
function(almanor_check_include_layers)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp
       ${PROJECT_SOURCE_DIR}/src/*.h)
  set(faults "")
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${source})
    get_filename_component(folder "${relative}" DIRECTORY)
    almanor_layer_rank("${folder}" own)
    if(own STREQUAL "")
      continue()
    endif()
    file(STRINGS ${source} includes REGEX "^#include \"[a-z]")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      get_filename_component(target_folder "${header}" DIRECTORY)
      almanor_layer_rank("${target_folder}" theirs)
      if(theirs STREQUAL "")
        continue()
      endif()
      if(theirs GREATER own OR (folder MATCHES "^ingredients" AND target_folder MATCHES "^recipes"))
        list(APPEND faults "src/${relative} includes ${header}")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes that run against the layers:\n  ${text}")
  endif()
endfunction()

# Everything `target` links, directly or through the link interfaces.
function(almanor_linked_targets target out)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen "${item}")
    get_target_property(type ${item} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND pending ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# Fails when `target` links any of the targets after it.
function(almanor_forbid_links target)
  if(NOT TARGET ${target})
    return()
  endif()
  almanor_linked_targets(${target} linked)
  foreach(forbidden ${ARGN})
    if(forbidden IN_LIST linked)
      message(FATAL_ERROR "${target} links ${forbidden}, which lies above it in the layers")
    endif()
  endforeach()
endfunction()

function(almanor_check_link_layers)
  set(core almanor_data almanor_calc almanor_allergens_core almanor_reference_import
           almanor_exchange almanor_reports_core almanor_reports_label)
  set(screens almanor_ingredients almanor_recipes almanor_reference almanor_allergens
              almanor_reports almanor_reports_labelwindow almanor_maintenance)
  almanor_forbid_links(almanor_platform ${core})
  foreach(target almanor_platform ${core})
    almanor_forbid_links(${target} almanor_settings almanor_ui almanor_tree ${screens}
                         almanor_shell almanor_cli_lib)
  endforeach()
  almanor_forbid_links(almanor_settings almanor_ui almanor_tree ${screens} almanor_shell
                       almanor_cli_lib)
  almanor_forbid_links(almanor_ui almanor_tree ${screens} almanor_shell almanor_cli_lib)
  almanor_forbid_links(almanor_tree ${screens} almanor_shell almanor_cli_lib)
  foreach(target ${screens})
    almanor_forbid_links(${target} almanor_shell almanor_cli_lib)
  endforeach()
  almanor_forbid_links(almanor_ingredients almanor_recipes)
  almanor_forbid_links(almanor_shell almanor_cli_lib)
  almanor_forbid_links(almanor almanor_cli_lib)
endfunction()
