-- The plug-in in Ardour, driven by ardour-smoke through ardour7-lua on a JACK server. Its arguments
-- come in the environment: SMOKE_STEP ("make" or "reopen"), SMOKE_DIR, SMOKE_NAME, SMOKE_NOTES (the
-- JACK MIDI port that plays notes), SMOKE_SET (index=value pairs, blank-separated), SMOKE_PRESET
-- (a factory preset's label). It prints "smoke: session open" once it has its session, "param
-- INDEX VALUE" lines, "preset INDEX VALUE" lines and "smoke: done" at its end.
io.stdout:setvbuf("line")
local uri = "urn:brindle:tessaline"
local step = os.getenv("SMOKE_STEP")
local dir, name = os.getenv("SMOKE_DIR"), os.getenv("SMOKE_NAME")

local function fail(text)
  print("smoke: failed: " .. text)
  os.exit(1)
end

local function set_params(proc)
  for index, value in string.gmatch(os.getenv("SMOKE_SET") or "", "(%d+)=([-%d.]+)") do
    if not ARDOUR.LuaAPI.set_processor_param(proc, tonumber(index), tonumber(value)) then
      fail("cannot set parameter " .. index)
    end
  end
end

local function print_params(proc, label)
  for i = 0, 39 do
    local value = ARDOUR.LuaAPI.get_processor_param(proc, i)
    print(string.format("%s %d %.6f", label, i, value))
  end
end

-- A client name of its own: JACK names its semaphores after it.
AudioEngine:set_backend("JACK", "tessaline-smoke", "")
print("smoke: started")

if step == "make" then
  if not create_session(dir, name, 44100) then fail("cannot create the session") end
  print("smoke: session open")
  local info = ARDOUR.LuaAPI.new_plugin_info(uri, ARDOUR.PluginType.LV2)
  if info:isnil() then fail("Ardour does not know " .. uri) end
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Tessaline",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  if tracks:size() ~= 1 then fail("no MIDI track") end
  local track = tracks:front()
  local proc = track:nth_plugin(0)
  if proc:isnil() or proc:to_insert():plugin(0):unique_id() ~= uri then fail("the track carries no Tessaline") end
  print("smoke: track made")
  set_params(proc)
  -- Ardour connects a new track's ports from a thread of its own; a request of ours to the JACK
  -- server meanwhile mixes with its requests on the client's one channel, and the server then
  -- refuses or loses both. So its outputs are connected first.
  for _ = 1, 100 do
    if track:output():audio(0):connected() and track:output():audio(1):connected() then break end
    ARDOUR.LuaAPI.usleep(50000)
  end
  if not track:output():audio(1):connected() then fail("Ardour did not connect the track") end
  ARDOUR.LuaAPI.usleep(500000)
  -- Record the notes that arrive at the track's input for three seconds.
  track:input():midi(0):disconnect_all()
  if track:input():midi(0):connect(os.getenv("SMOKE_NOTES")) ~= 0 then fail("cannot connect the notes") end
  track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  Session:maybe_enable_record(false)
  ARDOUR.LuaAPI.usleep(500000)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(3500000)
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(1000000)
  Session:disable_record(false, false)
  track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
  if track:playlist():n_regions() < 1 then fail("nothing was recorded") end
  print_params(proc, "param")
  Session:save_state("", false, false, false, false, false)
  close_session()
elseif step == "reopen" then
  if not load_session(dir, name) then fail("cannot reopen the session") end
  print("smoke: session open")
  local track = Session:route_by_name("Tessaline")
  if track:isnil() then fail("the track is gone") end
  local proc = track:nth_plugin(0)
  if proc:isnil() then fail("the plug-in is gone") end
  print_params(proc, "param")
  set_params(proc)
  Session:save_state("", false, false, false, false, false)
  -- A factory preset, as the host's preset menu loads it.
  local plugin = proc:to_insert():plugin(0)
  local preset = plugin:preset_by_label(os.getenv("SMOKE_PRESET"))
  if not preset or not preset.valid then fail("no factory preset " .. os.getenv("SMOKE_PRESET")) end
  if not plugin:load_preset(preset) then fail("the preset did not load") end
  print_params(proc, "preset")
  close_session()
else
  fail("no step " .. tostring(step))
end
print("smoke: done")
