# Applies unified diffs (patch -p1, paths from the modules folder) to copies of JUCE's files.
# Included by JucePatches.cmake at configure time, and run as a script at build time when a
# patch or one of the JUCE files it changes has changed:
#   cmake -DJUCE_MODULES_DIR=... -DPATCHED_DIR=... -DPATCHES='a.patch|b.patch' -P JucePatchApply.cmake

# The module-relative paths of the files `patch_file` changes.
function(velmoran_juce_patch_targets patch_file out_var)
    file(STRINGS ${patch_file} lines REGEX "^\\+\\+\\+ b/")
    list(TRANSFORM lines REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1")
    set(${out_var} ${lines} PARENT_SCOPE)
endfunction()

# The first line of `patch_file`: what the change does.
function(velmoran_juce_patch_summary patch_file out_var)
    file(STRINGS ${patch_file} lines LIMIT_COUNT 1)
    set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# Copies JUCE's files that `patches` change into a staging folder (with Unix line ends, as the
# patches are written) and applies the patches in turn. A patch that does not apply cleanly is
# left out; `applied_var` receives those that did. The results reach `patched_dir` only where
# their text changed, so that what includes them is not rebuilt for nothing.
function(velmoran_apply_juce_patches modules_dir patched_dir patches applied_var)
    set(staging ${patched_dir}/.staging)
    file(REMOVE_RECURSE ${staging})
    file(MAKE_DIRECTORY ${patched_dir})
    set(applied)
    set(all_targets)

    foreach(patch_file IN LISTS patches)
        velmoran_juce_patch_targets(${patch_file} targets)
        set(missing FALSE)
        foreach(path IN LISTS targets)
            if(EXISTS ${staging}/${path})
                continue()
            endif()
            if(NOT EXISTS ${modules_dir}/${path})
                set(missing TRUE)
                break()
            endif()
            file(READ ${modules_dir}/${path} text)
            string(REPLACE "\r\n" "\n" text "${text}")
            file(WRITE ${staging}/${path} "${text}")
        endforeach()

        set(result 1)
        if(NOT missing)
            set(patch_command patch -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch --quiet
                -d ${staging} -i ${patch_file})
            execute_process(COMMAND ${patch_command} --dry-run RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
            if(result EQUAL 0)
                execute_process(COMMAND ${patch_command} RESULT_VARIABLE result)
            endif()
        endif()
        if(result EQUAL 0)
            list(APPEND applied ${patch_file})
            list(APPEND all_targets ${targets})
        endif()
    endforeach()

    list(REMOVE_DUPLICATES all_targets)
    # The folders above the copies may be links to JUCE's while the folder is set up: nothing is
    # written through one.
    file(REAL_PATH ${patched_dir} real_patched_dir)
    foreach(path IN LISTS all_targets)
        get_filename_component(folder ${patched_dir}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(REAL_PATH ${folder} real_folder)
        if(NOT real_folder MATCHES "^${real_patched_dir}/" OR IS_SYMLINK ${patched_dir}/${path})
            message(FATAL_ERROR "${patched_dir}/${path} leads outside ${patched_dir}")
        endif()
        file(COPY_FILE ${staging}/${path} ${patched_dir}/${path} ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE ${staging})
    set(${applied_var} ${applied} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    string(REPLACE "|" ";" PATCHES "${PATCHES}")
    velmoran_apply_juce_patches(${JUCE_MODULES_DIR} ${PATCHED_DIR} "${PATCHES}" applied)
    if(NOT "${applied}" STREQUAL "${PATCHES}")
        message(FATAL_ERROR "A JUCE patch no longer applies to JUCE's files; run cmake again to build without it")
    endif()
    file(TOUCH ${PATCHED_DIR}/patches.stamp)
endif()
