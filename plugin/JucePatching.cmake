# Builds parts of the instrument from copies of Debian's JUCE modules with small changes, each
# checked against the JUCE 7.0.5 text it was written for.

# Replaces one piece of the text held in `text_var` (the contents of `file_name`) and stops the
# configuration when it is not there (another JUCE than the one the change was written for).
function(velmoran_patch_text text_var file_name pattern replacement)
    string(REGEX REPLACE "${pattern}" "${replacement}" patched "${${text_var}}")
    if(patched STREQUAL "${${text_var}}")
        message(FATAL_ERROR "${file_name} is not the JUCE 7.0.5 text the change expects")
    endif()
    set(${text_var} "${patched}" PARENT_SCOPE)
endfunction()
