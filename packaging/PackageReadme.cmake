# Makes the README.md the package installs from the source tree's: the same text without what is
# about building from source (the commands before the introduction and the sections named below),
# with the installed programs' names for the ones in build/.
#
#   cmake -DSOURCE=README.md -DOUTPUT=README.md -DINSTALLED="docs/fleet.md;..." -P PackageReadme.cmake
#
# INSTALLED lists what the package puts beside it; a link to anything else fails, as does a section
# named below that the README no longer has, so that an edit of the README cannot quietly install
# instructions that do not work on an installed system.
cmake_minimum_required(VERSION 3.25)

set(source_only_sections
    "## Trying it without a display"
    "## Installing"
    "## Other commands"
    "## Layout")

file(READ "${SOURCE}" text)

# The title, then the introduction: the paragraphs before it say how to build.
string(FIND "${text}" "\n" title_end)
string(SUBSTRING "${text}" 0 ${title_end} title)
string(FIND "${text}" "\n\nLumetra configures " intro_start)
string(FIND "${text}" "\n## " sections_start)
if(intro_start LESS 0 OR sections_start LESS intro_start)
    message(FATAL_ERROR "${SOURCE}: no paragraph \"Lumetra configures ...\" before the first section")
endif()
math(EXPR intro_start "${intro_start} + 2")
math(EXPR intro_length "${sections_start} - ${intro_start}")
string(SUBSTRING "${text}" ${intro_start} ${intro_length} intro)
set(readme "${title}\n\n${intro}\n")

# Section by section; the text is not split into a CMake list, as it holds semicolons.
math(EXPR rest_start "${sections_start} + 1")
string(SUBSTRING "${text}" ${rest_start} -1 rest)
set(dropped "")
while(NOT rest STREQUAL "")
    string(SUBSTRING "${rest}" 1 -1 after_first)
    string(FIND "${after_first}" "\n## " next)
    if(next LESS 0)
        set(section "${rest}")
        set(rest "")
    else()
        math(EXPR next "${next} + 2")
        string(SUBSTRING "${rest}" 0 ${next} section)
        string(SUBSTRING "${rest}" ${next} -1 rest)
    endif()
    string(FIND "${section}" "\n" heading_end)
    string(SUBSTRING "${section}" 0 ${heading_end} heading)
    if(heading IN_LIST source_only_sections)
        list(APPEND dropped "${heading}")
    else()
        string(APPEND readme "\n${section}")
    endif()
endwhile()
foreach(heading IN LISTS source_only_sections)
    if(NOT heading IN_LIST dropped)
        message(FATAL_ERROR "${SOURCE} has no section \"${heading}\" any more: "
                            "say in ${CMAKE_CURRENT_LIST_FILE} what the package's README leaves out")
    endif()
endforeach()

# On an installed system the programs are on the path, and the licence is the copyright file.
string(REPLACE "build/lumetra" "lumetra" readme "${readme}")
string(REPLACE "`LICENSE`" "`copyright`" readme "${readme}")
string(REGEX REPLACE "\n\n\n+" "\n\n" readme "${readme}")

string(REGEX MATCH "make (run|test|package|style|fuzz|sanitize|bench)|build/|build-deb|scripts/|\\.ci/|cmake "
       source_only "${readme}")
if(source_only)
    message(FATAL_ERROR "${SOURCE}: the package's README would still say \"${source_only}\", "
                        "which does not work on an installed system")
endif()

string(REGEX MATCHALL "\\]\\([^)]+\\)" links "${readme}")
foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\]\\(([^)#]*).*" "\\1" target "${link}")
    if(target MATCHES "^[a-z]+:" OR target STREQUAL "")
        continue()
    endif()
    set(installed FALSE)
    foreach(file IN LISTS INSTALLED)
        if(target STREQUAL file OR target MATCHES "^${file}/")
            set(installed TRUE)
        endif()
    endforeach()
    if(NOT installed)
        message(FATAL_ERROR "${SOURCE} links ${target}, which the package does not install")
    endif()
endforeach()

file(WRITE "${OUTPUT}" "${readme}")
