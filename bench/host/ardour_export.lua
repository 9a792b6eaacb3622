-- Exports a held VELMORAN note twice from a fresh Ardour session, with "Volym" (level) automated
-- as a step to 0 at a known sample. An export renders faster than real time, so the two files
-- show whether automation lands where it is written and the same way every time.
-- Run by ardour_export.sh, which points Ardour at the bundle and compares the files:
--   VELMORAN_SESSION_DIR=<new folder> VELMORAN_EXPORT_DIR=<folder> ardour7-lua ardour_export.lua

local sessionDir = assert(os.getenv("VELMORAN_SESSION_DIR"), "VELMORAN_SESSION_DIR not set")
local exportDir = assert(os.getenv("VELMORAN_EXPORT_DIR"), "VELMORAN_EXPORT_DIR not set")
local sessionName = "velmoran"
local rate = 48000
local stepAt = rate          -- the level's step to 0, in samples
local length = 3 * rate      -- what is exported; the note is held throughout
local exports = 2

local pluginId = "ABCDEF019182FAEB5A6D626C56656C6D"
-- A steady note (full sustain, no filter sweep) that is silent once the voices are: no echo or
-- room tail.
local settings = { ["Volym-env sustain"] = 1.0, ["Filter på"] = 0.0, ["Eko"] = 0.0, ["Rum"] = 0.0, ["Chorus"] = 0.0 }
local levelLabel = "Volym"

-- 32-bit float WAV at session rate, no dither and no normalising: the samples as rendered.
local presetId = "6c0f3a52-9a4e-4c1e-8f1b-5e7a1d0b2c41"
local floatFormatId = "20b4ab09-6452-4cb3-bd66-b921cdbd2942"  -- Ardour's "BWAV 32float Export"

local function writeFile(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

local function readFile(path)
  local f = assert(io.open(path, "rb"))
  local text = f:read("a")
  f:close()
  return text
end

local function writeExportPreset()
  local dir = ARDOUR.user_config_directory(-1) .. "/export"
  os.execute("mkdir -p '" .. dir .. "'")
  writeFile(dir .. "/velmoran-float.preset", string.format([[
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="%s" name="VELMORAN float">
  <ExportFormat id="%s"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
]], presetId, floatFormatId))
end

-- The plug-in's parameter with the given label, as the index Ardour's Lua calls take.
local function parameterIndex(plugin, label)
  local n = 0
  for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_input(i) and plugin:parameter_is_control(i) then
      if plugin:parameter_label(i) == label then
        return n
      end
      n = n + 1
    end
  end
  error("no parameter labelled " .. label)
end

local function addVelmoranTrack()
  local info = ARDOUR.LuaAPI.new_plugin_info(pluginId, ARDOUR.PluginType.VST3)
  assert(not info:isnil(), "VELMORAN is not among Ardour's VST3 plug-ins")
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                        ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, info, nil, nil, 1,
                                        "Velmoran", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true,
                                        false)
  assert(tracks:size() == 1, "no MIDI track")
  local proc = tracks:front():nth_plugin(0)
  assert(not proc:isnil(), "VELMORAN did not load on the track")
  return proc
end

-- "Volym" holds its value until the step and is 0 from the step on: a discrete list, so no ramp
-- between the two points.
local function automateLevelStep(proc)
  local plugin = proc:to_insert():plugin(0)
  for label, value in pairs(settings) do
    assert(ARDOUR.LuaAPI.set_processor_param(proc, parameterIndex(plugin, label), value), label)
  end
  local index = parameterIndex(plugin, levelLabel)
  local _, cl, _ = ARDOUR.LuaAPI.plugin_automation(proc, index)
  local level = ARDOUR.LuaAPI.get_processor_param(proc, index, true)
  cl:clear_list()
  cl:set_interpolation(Evoral.InterpolationStyle.Discrete)
  cl:add(Temporal.timepos_t(0), level, false, false)
  cl:add(Temporal.timepos_t(stepAt), 0.0, false, false)
  local control = proc:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index), false)
  control:set_automation_state(ARDOUR.AutoState.Play)
  print(string.format("Volym %.4f until sample %d, then 0", level, stepAt))
end

-- A standard MIDI file: one note from the first tick for `beats` beats, at 1920 ticks a beat.
local function heldNoteFile(note, velocity, beats)
  local function varLength(v)
    local bytes = string.char(v & 0x7f)
    v = v >> 7
    while v > 0 do
      bytes = string.char((v & 0x7f) | 0x80) .. bytes
      v = v >> 7
    end
    return bytes
  end
  local events = varLength(0) .. string.char(0x90, note, velocity)
                 .. varLength(beats * 1920) .. string.char(0x80, note, 0)
                 .. varLength(0) .. string.char(0xff, 0x2f, 0x00)
  return "MThd" .. string.pack(">I4I2I2I2", 6, 0, 1, 1920) .. "MTrk" .. string.pack(">I4", #events) .. events
end

-- Ardour's Lua cannot make a MIDI region, so the saved session gets one: a source naming the
-- file in the session's MIDI folder and a region of it at the start of the track's playlist.
local function addHeldNoteRegion(beats)
  local file = "held-note.mid"
  local folder = sessionDir:match("([^/]+)/*$")  -- Ardour names the session's media folder after it
  writeFile(sessionDir .. "/interchange/" .. folder .. "/midifiles/" .. file, heldNoteFile(45, 110, beats))

  local path = sessionDir .. "/" .. sessionName .. ".ardour"
  local xml = readFile(path)
  local nextId = tonumber(xml:match('id%-counter="(%d+)"'))
  local sourceId, regionId = nextId, nextId + 1
  local ticks = beats * 1920
  local count
  xml, count = xml:gsub('id%-counter="%d+"', 'id-counter="' .. (nextId + 2) .. '"', 1)
  assert(count == 1)
  xml, count = xml:gsub("<Sources/>", string.format(
    '<Sources>\n    <Source name="%s" type="midi" flags="" id="%d" origin=""/>\n  </Sources>', file, sourceId), 1)
  assert(count == 1, "no empty source list in the session")
  xml, count = xml:gsub('(<Playlist [^>]-type="midi"[^>]-)/>', function(head)
    return head .. string.format('>\n      <Region name="held-note" type="midi" id="%d" start="b0" length="b%d@a0"'
                                 .. ' muted="0" opaque="1" layering-index="0" source-0="%d" master-source-0="%d"/>\n'
                                 .. '    </Playlist>', regionId, ticks, sourceId, sourceId)
  end, 1)
  assert(count == 1, "no empty MIDI playlist in the session")
  writeFile(path, xml)
end

local function exportTwice()
  for i = 1, exports do
    local e = Session:simple_export()
    e:set_name(string.format("export-%d", i))
    e:set_folder(exportDir)
    e:set_range(0, length)
    assert(e:set_preset(presetId), "the float export preset is missing")
    assert(e:run_export(), "export " .. i .. " failed")
    print("exported " .. exportDir .. string.format("/export-%d.wav", i))
  end
end

AudioEngine:set_backend("None (Dummy)", "", ""):set_buffer_size(1024)
writeExportPreset()

assert(create_session(sessionDir, sessionName, rate), "cannot create a session in " .. sessionDir)
automateLevelStep(addVelmoranTrack())
Session:save_state("", false, false, false, false, false)
close_session()

-- 120 beats a minute: the note lasts the whole export and a beat more.
addHeldNoteRegion(length * 2 // rate + 1)

assert(load_session(sessionDir, sessionName), "cannot load the session back")
-- The engine runs meanwhile, as in a session opened a while before its export: the settings above
-- reach the plug-in before either export, so the exports differ, if at all, by the automation.
ARDOUR.LuaAPI.usleep(1000000)
exportTwice()
close_session()
