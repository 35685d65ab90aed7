#pragma once
// The audio module: what it offers, one header a line. Its internal/ headers (the OpenAL device,
// the sound file decoder) are for the module's own files.
#include "engine/audio/audio_device.h"    // AudioDevice, open_audio_device(): sounds, voices
#include "engine/audio/logging_device.h"  // LoggingAudioDevice: plays through another, lists plays
#include "engine/audio/recording_device.h"  // RecordingAudioDevice: plays nothing, lists the calls
#include "engine/audio/silent_device.h"     // SilentAudioDevice: plays nothing, loads as a real one
#include "engine/audio/sound_play.h"  // SoundPlay: one sound started, as those devices list it
