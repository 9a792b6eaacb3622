# Builds the instrument's code against Debian's JUCE with a few changes, each a unified diff in
# juce-patches/<JUCE version>/<name>.patch whose first line says what it changes. Each can be
# switched off with -DVELMORAN_JUCE_PATCH_<NAME>=OFF (NAME: the file name in capitals, '-' as
# '_'). A patch that does not apply cleanly to the JUCE found (another version) is left out with
# a warning naming what that build lacks, and the build goes on with JUCE's file as it ships.
#
# Only the files a patch changes are copied, into juce_patched/<module> in the build folder; every
# other file and folder of the module there is a link to Debian's, so that the module's own
# relative includes reach the patched files. The copies follow JUCE's files and the patches at
# the next build. Targets with the property VELMORAN_PATCHED_JUCE compile the patched modules'
# sources from there, every other target from Debian's JUCE.

include(${CMAKE_CURRENT_LIST_DIR}/JucePatchApply.cmake)

set(VELMORAN_JUCE_PATCHES
    vst3-private-data
    vst3-midi-controllers
    vst3-idle-message-thread
    resting-vblank
    message-loop-timer)
set(velmoran_patched_dir ${CMAKE_BINARY_DIR}/juce_patched)
set(velmoran_patch_folders ${CMAKE_CURRENT_LIST_DIR}/juce-patches)

# The option that switches patch `name` off: VELMORAN_JUCE_PATCH_<NAME>.
function(velmoran_juce_patch_option name out_var)
    string(MAKE_C_IDENTIFIER ${name} option)
    string(TOUPPER "VELMORAN_JUCE_PATCH_${option}" option)
    set(${out_var} ${option} PARENT_SCOPE)
endfunction()

# The patch written for this JUCE version, or else the one for the newest version there is.
function(velmoran_juce_patch_file name out_var)
    set(file ${velmoran_patch_folders}/${JUCE_VERSION}/${name}.patch)
    if(NOT EXISTS ${file})
        file(GLOB files ${velmoran_patch_folders}/*/${name}.patch)
        list(SORT files COMPARE NATURAL ORDER DESCENDING)
        list(GET files 0 file)
    endif()
    set(${out_var} ${file} PARENT_SCOPE)
endfunction()

# Fills `mirror` with links to what `source` holds, except the module-relative `patched` files
# (under `prefix`), which are written apart, and the folders above them, which are made real.
# What an earlier configuration left there in another form is replaced.
function(velmoran_link_juce_folder source mirror prefix patched)
    file(GLOB entries RELATIVE ${source} ${source}/*)
    foreach(entry IN LISTS entries)
        set(path ${prefix}${entry})
        set(link ${mirror}/${entry})
        set(inside ${patched})
        list(FILTER inside INCLUDE REGEX "^${path}/")
        if(path IN_LIST patched OR inside)
            if(IS_SYMLINK ${link})
                file(REMOVE ${link})
            endif()
            if(inside)
                file(MAKE_DIRECTORY ${link})
                velmoran_link_juce_folder(${source}/${entry} ${link} ${path}/ "${patched}")
            endif()
            continue()
        endif()
        if(IS_SYMLINK ${link})
            file(READ_SYMLINK ${link} target)
            if(target STREQUAL ${source}/${entry})
                continue()
            endif()
        endif()
        file(REMOVE_RECURSE ${link})
        file(CREATE_LINK ${source}/${entry} ${link} SYMBOLIC)
    endforeach()
endfunction()

# Compiles `module`'s sources from the patched folder for targets with VELMORAN_PATCHED_JUCE set.
function(velmoran_use_patched_juce_module module)
    foreach(target ${module} ${module}_VST3 ${module}_Standalone ${module}_LV2 ${module}_VST ${module}_Unity)
        if(TARGET ${target})
            get_target_property(sources ${target} INTERFACE_SOURCES)
            list(TRANSFORM sources
                 REPLACE "^${JUCE_MODULES_DIR}/${module}/(.*)$"
                 "$<IF:$<BOOL:$<TARGET_PROPERTY:VELMORAN_PATCHED_JUCE>>,${velmoran_patched_dir}/${module}/\\1,${JUCE_MODULES_DIR}/${module}/\\1>")
            set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES ${sources})
        endif()
    endforeach()
endfunction()

# Which patches are on and apply: VELMORAN_JUCE_PATCH_<NAME> is 0 or 1 in its
# INTERFACE_COMPILE_DEFINITIONS, for the tests of a patch's behaviour.
add_library(velmoran_juce_patch_flags INTERFACE)
set(velmoran_wanted)
foreach(name IN LISTS VELMORAN_JUCE_PATCHES)
    velmoran_juce_patch_option(${name} option)
    option(${option} "Build with JUCE patch ${name}" ON)
    velmoran_juce_patch_file(${name} file)
    if(${option})
        list(APPEND velmoran_wanted ${file})
    else()
        target_compile_definitions(velmoran_juce_patch_flags INTERFACE ${option}=0)
        message(STATUS "JUCE patch ${name} is off")
    endif()
endforeach()

velmoran_apply_juce_patches(${JUCE_MODULES_DIR} ${CMAKE_BINARY_DIR}/juce_patch_check "${velmoran_wanted}" velmoran_applied)
file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/juce_patch_check)

set(velmoran_patched_files)
foreach(file IN LISTS velmoran_wanted)
    velmoran_juce_patch_summary(${file} summary)
    get_filename_component(name ${file} NAME_WE)
    velmoran_juce_patch_option(${name} option)
    if(file IN_LIST velmoran_applied)
        velmoran_juce_patch_targets(${file} targets)
        list(APPEND velmoran_patched_files ${targets})
        target_compile_definitions(velmoran_juce_patch_flags INTERFACE ${option}=1)
        message(STATUS "JUCE patch ${name}: ${summary}")
    else()
        target_compile_definitions(velmoran_juce_patch_flags INTERFACE ${option}=0)
        message(WARNING "JUCE patch ${name} does not apply to JUCE ${JUCE_VERSION}; this build lacks: ${summary}")
    endif()
    # The next build looks at the patch and JUCE's files again.
    velmoran_juce_patch_targets(${file} targets)
    list(TRANSFORM targets PREPEND ${JUCE_MODULES_DIR}/)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file} ${targets})
endforeach()
list(REMOVE_DUPLICATES velmoran_patched_files)

# The folder of links is set up before the patched files are written into it.
set(velmoran_patched_modules ${velmoran_patched_files})
list(TRANSFORM velmoran_patched_modules REPLACE "/.*$" "")
list(REMOVE_DUPLICATES velmoran_patched_modules)
file(GLOB velmoran_previous_modules RELATIVE ${velmoran_patched_dir} ${velmoran_patched_dir}/juce_*)
foreach(module IN LISTS velmoran_previous_modules)
    if(NOT module IN_LIST velmoran_patched_modules)
        file(REMOVE_RECURSE ${velmoran_patched_dir}/${module})
    endif()
endforeach()
foreach(module IN LISTS velmoran_patched_modules)
    file(MAKE_DIRECTORY ${velmoran_patched_dir}/${module})
    velmoran_link_juce_folder(${JUCE_MODULES_DIR}/${module} ${velmoran_patched_dir}/${module} ${module}/ "${velmoran_patched_files}")
    velmoran_use_patched_juce_module(${module})
endforeach()
velmoran_apply_juce_patches(${JUCE_MODULES_DIR} ${velmoran_patched_dir} "${velmoran_applied}" velmoran_applied)

# Patches again at build time when a patch or one of JUCE's files it changes has changed (the
# list of patches goes as one word, '|' between its items).
set(velmoran_originals ${velmoran_patched_files})
list(TRANSFORM velmoran_originals PREPEND ${JUCE_MODULES_DIR}/)
string(REPLACE ";" "|" velmoran_applied_words "${velmoran_applied}")
set(velmoran_outputs ${velmoran_patched_files})
list(TRANSFORM velmoran_outputs PREPEND ${velmoran_patched_dir}/)
add_custom_command(
    OUTPUT ${velmoran_patched_dir}/patches.stamp
    BYPRODUCTS ${velmoran_outputs}
    COMMAND ${CMAKE_COMMAND} -DJUCE_MODULES_DIR=${JUCE_MODULES_DIR} -DPATCHED_DIR=${velmoran_patched_dir}
            -DPATCHES=${velmoran_applied_words} -P ${CMAKE_CURRENT_LIST_DIR}/JucePatchApply.cmake
    DEPENDS ${velmoran_applied} ${velmoran_originals} ${CMAKE_CURRENT_LIST_DIR}/JucePatchApply.cmake
    COMMENT "Patching JUCE"
    VERBATIM)
add_custom_target(velmoran_juce_patches DEPENDS ${velmoran_patched_dir}/patches.stamp)
