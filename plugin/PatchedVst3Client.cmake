# JUCE 7.0.5's VST3 wrapper trusts the 8-byte size written in front of a trailing
# "JUCEPrivateData" in a component state: a wrong size makes it read outside the block, so a
# damaged project file crashes the host before the plug-in's own reader sees anything. It also
# reads the private data with JUCE's general value-tree reader, which trusts the counts inside
# it. The VST3 client is therefore built from a copy of Debian's module with a bounds check
# added and only the private data the wrapper itself writes read back; the rest of JUCE is used
# as Debian ships it.

set(velmoran_client_root ${CMAKE_BINARY_DIR}/juce_client)
set(velmoran_client ${velmoran_client_root}/juce_audio_plugin_client)
set(velmoran_wrapper_path VST3/juce_VST3_Wrapper.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/JucePatching.cmake)
velmoran_copy_juce_module(${velmoran_client_root} juce_audio_plugin_client ${velmoran_wrapper_path} velmoran_wrapper)

function(velmoran_patch_wrapper pattern replacement)
    velmoran_patch_text(velmoran_wrapper juce_VST3_Wrapper.cpp "${pattern}" "${replacement}")
    set(velmoran_wrapper "${velmoran_wrapper}" PARENT_SCOPE)
endfunction()

# The identifier is compared byte for byte: decoding it as UTF-8 reads past the block's end
# when its last bytes look like the start of a character.
velmoran_patch_wrapper(
    "String magic \\(CharPointer_UTF8 \\(buffer \\+ size - jucePrivDataIdentifierSize\\),[\r\n ]+CharPointer_UTF8 \\(buffer \\+ size\\)\\);"
    "const bool hasPrivateData = std::memcmp (buffer + size - jucePrivDataIdentifierSize, kJucePrivateDataIdentifier, jucePrivDataIdentifierSize) == 0;")
velmoran_patch_wrapper("if \\(magic == kJucePrivateDataIdentifier\\)" "if (hasPrivateData)")
# The private data and the zero word in front of it must lie inside the block; otherwise the
# block is not one this wrapper wrote and is refused whole.
velmoran_patch_wrapper(
    "privateDataSize = ByteOrder::swapIfBigEndian \\(privateDataSize\\);"
    "privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);\n\n                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)\n                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))\n                    return;")

# The private data is read back only when it is one of the two forms the wrapper writes (bypass
# off or on); anything else leaves the bypass as it is.
velmoran_patch_wrapper(
    "auto privateData = ValueTree::readFromData \\(data, static_cast<size_t> \\(sizeInBytes\\)\\);[\r\n ]+setBypassed \\(static_cast<bool> \\(privateData.getProperty \\(\"Bypass\", var \\(false\\)\\)\\)\\);"
    "for (const bool bypassed : { false, true })\n                {\n                    MemoryOutputStream form;\n                    ValueTree privateData (kJucePrivateDataIdentifier);\n                    privateData.setProperty (\"Bypass\", var (bypassed), nullptr);\n                    privateData.writeToStream (form);\n\n                    if (form.getDataSize() == (size_t) sizeInBytes && std::memcmp (form.getData(), data, form.getDataSize()) == 0)\n                        setBypassed (bypassed);\n                }")

# Without a host event loop the wrapper's message thread woke a thousand times a second; ours
# sleeps until there is something to do (IdleMessageThread.h).
# It reads the event loop's descriptors, so the loop's internal header, which has no include
# guard, moves in front of it.
velmoran_patch_wrapper("[\r\n] #include \"juce_events/native/juce_linux_EventLoopInternal\\.h\"" "")
velmoran_patch_wrapper("#include \"\\.\\./utility/juce_LinuxMessageThread\\.h\""
                       "#include \"juce_events/native/juce_linux_EventLoopInternal.h\"\n#include \"${CMAKE_CURRENT_LIST_DIR}/IdleMessageThread.h\"")

# JUCE stands in for MIDI controllers, which VST3 delivers as parameters, with 2080 parameters:
# every controller, aftertouch and pitch bend on each of 16 channels. Setting them up is most of
# what creating an instance costs, in the wrapper and again in the host. The instrument listens
# to the mod wheel alone, so only controller 1 of each channel gets its parameter, with the ID it
# had. Every other controller is still assigned, to one parameter that makes no MIDI, because
# some hosts stop asking for assignments after the first one refused.
velmoran_patch_wrapper(
    "void initialiseMidiControllerMappings\\(\\)[\r\n ]+{[\r\n ]+for \\(int c = 0, p = 0; c < numMIDIChannels; \\+\\+c\\)[\r\n ]+{[\r\n ]+for \\(int i = 0; i < Vst::kCountCtrlNumber; \\+\\+i, \\+\\+p\\)[\r\n ]+{[\r\n ]+midiControllerToParameter\\[c\\]\\[i\\] = static_cast<Vst::ParamID> \\(p\\) \\+ parameterToMidiControllerOffset;[\r\n ]+parameterToMidiController\\[p\\]\\.channel = c;[\r\n ]+parameterToMidiController\\[p\\]\\.ctrlNumber = i;[\r\n ]+parameters\\.addParameter \\(new Vst::Parameter \\(toString \\(\"MIDI CC \" \\+ String \\(c\\) \\+ \"\\|\" \\+ String \\(i\\)\\),[\r\n ]+static_cast<Vst::ParamID> \\(p\\) \\+ parameterToMidiControllerOffset, nullptr, 0, 0,[\r\n ]+0, Vst::kRootUnitId\\)\\);[\r\n ]+}[\r\n ]+}[\r\n ]+}"
    "void initialiseMidiControllerMappings()
    {
        const auto idOf = [this] (int c, int i)
        {
            return static_cast<Vst::ParamID> (c * Vst::kCountCtrlNumber + i) + parameterToMidiControllerOffset;
        };
        const auto addParameter = [this] (const String& name, Vst::ParamID id)
        {
            parameters.addParameter (new Vst::Parameter (toString (name), id, nullptr, 0, 0, 0, Vst::kRootUnitId));
        };

        // The first slot's parameter takes every controller without one of its own; its entry in
        // parameterToMidiController stays empty, so it makes no MIDI.
        const auto unused = idOf (0, 0);
        addParameter (\"MIDI CC unused\", unused);

        for (int c = 0; c < numMIDIChannels; ++c)
        {
            for (auto& id : midiControllerToParameter[c])
                id = unused;

            const auto wheel = idOf (c, Vst::kCtrlModWheel);
            midiControllerToParameter[c][Vst::kCtrlModWheel] = wheel;
            parameterToMidiController[wheel - parameterToMidiControllerOffset] = { c, Vst::kCtrlModWheel };
            addParameter (\"MIDI CC \" + String (c) + \"|\" + String ((int) Vst::kCtrlModWheel), wheel);
        }
    }")

# The wrapper's helper headers come from Debian's module, as for the rest of the plug-in: their
# "#pragma once" lets a second copy of a header in again under Clang, which, unlike GCC, does
# not take identical files at two paths as one.
velmoran_patch_wrapper("#include \"\\.\\./utility/([A-Za-z_]+\\.h)\""
                       "#include <juce_audio_plugin_client/utility/\\1>")

velmoran_juce_fix_applies("the VST3 wrapper's checks of the state's private data, its idle message thread and its single MIDI controller parameter per channel"
                          VELMORAN_JUCE_HAS_PATCHED_VST3_CLIENT velmoran_client_applies)
if(NOT velmoran_client_applies)
    return()
endif()

velmoran_write_juce_file(${velmoran_client_root} juce_audio_plugin_client ${velmoran_wrapper_path} "${velmoran_wrapper}")

get_target_property(velmoran_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(TRANSFORM velmoran_client_sources REPLACE "^${JUCE_MODULES_DIR}/juce_audio_plugin_client/" "${velmoran_client}/")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${velmoran_client_sources})
