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

# Copies Debian's `module` into the folder `root` without the file `path` inside it, and reads
# that file's text into `text_var` for the caller to change and hand to velmoran_write_juce_file.
function(velmoran_copy_juce_module root module path text_var)
    get_filename_component(name ${path} NAME)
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
