# Warning flags shared by every target of the project.
function(almanor_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wconversion -Wsign-conversion
                                           -Wformat=2 -Wimplicit-fallthrough)
  if(ALMANOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Qt is found per directory so that its imported targets stay out of the core.
macro(almanor_find_qt)
  find_package(Qt6 6.4 REQUIRED COMPONENTS ${ARGN})
  set(CMAKE_AUTOMOC ON)
  set(CMAKE_AUTORCC ON)
  set(CMAKE_AUTOUIC OFF)
endmacro()
