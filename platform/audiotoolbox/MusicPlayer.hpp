#pragma once
// The system sequencer's player: plays one music sequence by sending each track's events to the
// track's MIDI endpoint through the MIDI server, at the host times the sequence's tempo map gives.
//
// Decided here:
// - A player that is not playing holds no thread. Start makes one; it wakes every millisecond
//   (of the system clock, whatever the host clock is: tests drive it with the manual host clock)
//   and sends every event that is due, stamped with the host time it was due at.
// - The player time t (beats) maps to host time through the tempo map:
//   host(t) = host at start + (seconds(t) − seconds(t at start)) ÷ play rate.
// - Note events go out as a note-on at their time and a note-off (0x80, release velocity) after
//   their duration; channel messages as two or three bytes, raw data as it is; tempo and meta
//   events are not sent. Stop, a new time and the end of the sequence's lifetime send the notes
//   still sounding their note-offs at once. A track without endpoint sends nothing.
// - Looping follows each track's loop info (MusicSequence.hpp); the player time keeps counting up
//   through loop passes.
// - Setting the time or the rate while playing goes on from the current host time.
#include "platform/audiotoolbox/MusicSequence.hpp"

struct OpaqueMusicPlayer;
using MusicPlayer = OpaqueMusicPlayer*;

OSStatus NewMusicPlayer(MusicPlayer* outPlayer);
OSStatus DisposeMusicPlayer(MusicPlayer player);
OSStatus MusicPlayerSetSequence(MusicPlayer player, MusicSequence sequence);
OSStatus MusicPlayerGetSequence(MusicPlayer player, MusicSequence* outSequence);
OSStatus MusicPlayerPreroll(MusicPlayer player);
OSStatus MusicPlayerStart(MusicPlayer player);
OSStatus MusicPlayerStop(MusicPlayer player);
OSStatus MusicPlayerSetTime(MusicPlayer player, MusicTimeStamp time);
OSStatus MusicPlayerGetTime(MusicPlayer player, MusicTimeStamp* outTime);
OSStatus MusicPlayerSetPlayRateScalar(MusicPlayer player, Float64 scaleRate);
OSStatus MusicPlayerGetPlayRateScalar(MusicPlayer player, Float64* outScaleRate);
OSStatus MusicPlayerIsPlaying(MusicPlayer player, bool* outIsPlaying);
// The host time at which the player reaches the beat, while it plays.
OSStatus MusicPlayerGetHostTimeForBeats(MusicPlayer player, MusicTimeStamp beats, std::uint64_t* outHostTime);
