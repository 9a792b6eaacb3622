# Builds parts of the instrument from copies of Debian's JUCE modules with small changes, each
# checked against the JUCE 7.0.5 text it was written for. A JUCE whose text differs is used as it
# ships, without the fix.

# Replaces one piece of the text held in `text_var` (the contents of `file_name`). When the piece
# is not there (another JUCE than the one the change was written for) the text stays as it is
# and the file is noted for velmoran_juce_fix_applies.
function(velmoran_patch_text text_var file_name pattern replacement)
    if("${${text_var}}" STREQUAL "")
        return() # the file is absent, as velmoran_copy_juce_module noted
    endif()
    string(REGEX REPLACE "${pattern}" "${replacement}" patched "${${text_var}}")
    if(patched STREQUAL "${${text_var}}")
        set_property(GLOBAL APPEND PROPERTY VELMORAN_JUCE_TEXT_MISMATCHES ${file_name})
        return()
    endif()
    set(${text_var} "${patched}" PARENT_SCOPE)
endfunction()

# Sets `result_var` to whether every change made since the last call found its text, and gives
# the code the answer as the compile definition `definition` (1 or 0). When a change did not find
# its text, the build lacks `fix`: a configure message names it, and the caller leaves JUCE as it
# ships.
function(velmoran_juce_fix_applies fix definition result_var)
    get_property(mismatches GLOBAL PROPERTY VELMORAN_JUCE_TEXT_MISMATCHES)
    set_property(GLOBAL PROPERTY VELMORAN_JUCE_TEXT_MISMATCHES "")
    if(mismatches)
        list(REMOVE_DUPLICATES mismatches)
        list(JOIN mismatches ", " files)
        message(STATUS "JUCE ${JUCE_VERSION}: ${files} is not the JUCE 7.0.5 text the change expects; "
                       "this build lacks ${fix} and uses JUCE's module as it ships")
        set(applies OFF)
    else()
        set(applies ON)
    endif()
    target_compile_definitions(velmoran_juce_compat INTERFACE ${definition}=$<BOOL:${applies}>)
    set(${result_var} ${applies} PARENT_SCOPE)
endfunction()

# Copies Debian's `module` into the folder `root` without the file `path` inside it, and reads
# that file's text into `text_var` for the caller to change and hand to velmoran_write_juce_file.
# A JUCE without that file is noted as one whose text differs.
function(velmoran_copy_juce_module root module path text_var)
    get_filename_component(name ${path} NAME)
    if(NOT EXISTS ${JUCE_MODULES_DIR}/${module}/${path})
        set_property(GLOBAL APPEND PROPERTY VELMORAN_JUCE_TEXT_MISMATCHES "${name} (absent)")
        set(${text_var} "" PARENT_SCOPE)
        return()
    endif()
    file(COPY ${JUCE_MODULES_DIR}/${module} DESTINATION ${root} PATTERN ${name} EXCLUDE)
    file(READ ${JUCE_MODULES_DIR}/${module}/${path} text)
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Puts the changed text of `path` into the copy; the file is rewritten only when it changed.
function(velmoran_write_juce_file root module path text)
    get_filename_component(name ${path} NAME)
    file(WRITE ${root}/${name}.in "${text}")
    configure_file(${root}/${name}.in ${root}/${module}/${path} COPYONLY)
endfunction()

# Compiles `module`'s sources from the copy in `copy` for the targets with the property `property`
# set, and from Debian's module for every other target.
function(velmoran_use_juce_copy module copy property)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(TRANSFORM sources
         REPLACE "^${JUCE_MODULES_DIR}/${module}/(.*\\.(cpp|mm))$"
         "$<IF:$<BOOL:$<TARGET_PROPERTY:${property}>>,${copy}/\\1,${JUCE_MODULES_DIR}/${module}/\\1>")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES ${sources})
endfunction()
