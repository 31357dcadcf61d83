# Builds the help folder beside the program from the pages in src/shell/help:
# copies the pages, the pictures they show (img/NAME.png, taken from
# docs/screenshots), and writes
#   topics.txt       one line per help topic: "<number> <page.html>";
#   search-index.js  the sections of every page as plain text, for the search
#                    box, and the topics for index.html#topicN.
# Run as: cmake -DHELP_SOURCE=... -DHELP_PICTURES=... -DHELP_OUTPUT=... -P help_pages.cmake
# index.html lists the topics as links to their pages: every number it lists
# must be held by a page, every page's number must be listed there, and no
# number may be held by two pages.

cmake_minimum_required(VERSION 3.25)

foreach(var HELP_SOURCE HELP_PICTURES HELP_OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "help_pages.cmake needs -D${var}=...")
  endif()
endforeach()

string(ASCII 1 kMark)
string(ASCII 2 kSplit)
file(MAKE_DIRECTORY ${HELP_OUTPUT}/img)
file(GLOB sources ${HELP_SOURCE}/*)
list(SORT sources)
foreach(source ${sources})
  file(COPY ${source} DESTINATION ${HELP_OUTPUT})
endforeach()

# Plain text of an HTML fragment, on one line, escaped for a JavaScript string.
function(plain_text html out)
  # The semicolons of the page are kMark here (see below).
  string(REGEX REPLACE "<span class=\"topic\">[^<]*</span>" " " t "${html}")
  string(REGEX REPLACE "<[^>]*>" " " t "${t}")
  foreach(entity "nbsp= " "lt=<" "gt=>" "quot=\"" "times=x" "amp=&")
    string(REGEX REPLACE "=.*$" "" entity_name "${entity}")
    string(REGEX REPLACE "^[^=]*=" "" entity_text "${entity}")
    string(REPLACE "&${entity_name}${kMark}" "${entity_text}" t "${t}")
    string(REPLACE "&${entity_name};" "${entity_text}" t "${t}")
  endforeach()
  string(REGEX REPLACE "[ \t\r\n]+" " " t "${t}")
  string(STRIP "${t}" t)
  string(REPLACE "\\" "\\\\" t "${t}")
  string(REPLACE "\"" "\\\"" t "${t}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

set(index_js "// Written at build time by cmake/help_pages.cmake from the help pages.\n")
string(APPEND index_js "window.almanorHelpIndex = [\n")
set(topics_txt "")
set(topics_js "window.almanorHelpTopics = {\n")
set(held_topics "")
set(index_topics "")

file(GLOB pages ${HELP_SOURCE}/*.html)
list(SORT pages)
foreach(page ${pages})
  get_filename_component(name ${page} NAME)
  file(READ ${page} html)
  # Semicolons would split CMake lists; the text keeps them as a mark.
  string(REPLACE ";" "${kMark}" html "${html}")

  string(REGEX MATCH "<title>([^<]*)</title>" found "${html}")
  set(page_title "${CMAKE_MATCH_1}")
  string(REPLACE "Almanor Help: " "" page_title "${page_title}")
  plain_text("${page_title}" page_title)

  # Pictures.
  string(REGEX MATCHALL "img/[A-Za-z0-9_-]+\\.png" pictures "${html}")
  list(REMOVE_DUPLICATES pictures)
  foreach(picture ${pictures})
    get_filename_component(picture_name ${picture} NAME)
    if(NOT EXISTS ${HELP_PICTURES}/${picture_name})
      message(FATAL_ERROR "${name} shows ${picture}, but ${HELP_PICTURES}/${picture_name} is missing")
    endif()
    file(COPY ${HELP_PICTURES}/${picture_name} DESTINATION ${HELP_OUTPUT}/img)
  endforeach()

  # Topics.
  string(REGEX MATCHALL "id=\"topic[0-9]+\"" anchors "${html}")
  foreach(anchor ${anchors})
    string(REGEX REPLACE "id=\"topic([0-9]+)\"" "\\1" number "${anchor}")
    if(name STREQUAL "index.html")
      list(APPEND index_topics ${number})
      continue()
    endif()
    if(DEFINED held_by_${number})
      message(FATAL_ERROR "help topic ${number} is on ${held_by_${number}} and on ${name}")
    endif()
    set(held_by_${number} ${name})
    list(APPEND held_topics ${number})
  endforeach()

  # Sections: the text before the first <h2>, then one per <h2>.
  string(REGEX REPLACE "^.*<body[^>]*>" "" body "${html}")
  string(REGEX REPLACE "<header>.*</header>" "" body "${body}")
  string(REGEX REPLACE "</body>.*$" "" body "${body}")
  string(REPLACE "<h2" "${kSplit}<h2" body "${body}")
  string(REPLACE "${kSplit}" ";" sections "${body}")
  foreach(section ${sections})
    set(anchor "")
    set(title "${page_title}")
    if(section MATCHES "^<h2([^>]*)>(.*)</h2>")
      set(attributes "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "</h2>.*$" "" heading "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "<span class=\"topic\">[^<]*</span>" "" heading "${heading}")
      plain_text("${heading}" title)
      if(attributes MATCHES "id=\"([^\"]+)\"")
        set(anchor "${CMAKE_MATCH_1}")
      endif()
    endif()
    plain_text("${section}" text)
    string(REPLACE "${kMark}" "\\x3b" text "${text}")
    string(REPLACE "${kMark}" "\\x3b" title "${title}")
    if(NOT text STREQUAL "")
      string(APPEND index_js "  {\"page\": \"${name}\", \"anchor\": \"${anchor}\", "
                             "\"pageTitle\": \"${page_title}\", \"title\": \"${title}\",\n"
                             "   \"text\": \"${text}\"},\n")
    endif()
  endforeach()
endforeach()
string(APPEND index_js "]\n")

list(SORT held_topics COMPARE NATURAL)
foreach(number ${held_topics})
  string(APPEND topics_txt "${number} ${held_by_${number}}\n")
  string(APPEND topics_js "  \"${number}\": \"${held_by_${number}}\",\n")
endforeach()
string(APPEND topics_js "}\n")

foreach(number ${index_topics})
  if(NOT DEFINED held_by_${number})
    message(FATAL_ERROR "index.html lists help topic ${number}, but no page holds it")
  endif()
endforeach()
foreach(number ${held_topics})
  if(NOT number IN_LIST index_topics)
    message(FATAL_ERROR "help topic ${number} of ${held_by_${number}} is not listed in index.html")
  endif()
endforeach()

file(WRITE ${HELP_OUTPUT}/search-index.js.new "${index_js}${topics_js}")
file(WRITE ${HELP_OUTPUT}/topics.txt.new "${topics_txt}")
file(RENAME ${HELP_OUTPUT}/search-index.js.new ${HELP_OUTPUT}/search-index.js)
file(RENAME ${HELP_OUTPUT}/topics.txt.new ${HELP_OUTPUT}/topics.txt)
