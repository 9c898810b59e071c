#pragma once
// The words the suite's programs send one another inside "%cmd%" markers, in one place so
// that the sender and the receiver cannot drift apart.

namespace ks::words {

// Pixmoor to Tunmoor: the audio words, and the audio list's count and current place.
inline constexpr char kAudioPlay[] = "audioplay";
inline constexpr char kAudioStop[] = "audiostop";
inline constexpr char kAudioPause[] = "audiopause";
inline constexpr char kAudioResume[] = "audioresume";
inline constexpr char kExit[] = "exit"; // also what ends a running Pixmoor
inline constexpr char kSongCount[] = "songcount:";
inline constexpr char kCurrentSong[] = "currentsong:";

// Tunmoor to Pixmoor at the end of a song, or from its "Next Song" item.
inline constexpr char kNextAudio[] = "NextAudio";
// Tunmoor to Pixmoor from its "Previous Song" item.
inline constexpr char kPreAudio[] = "PreAudio";

} // namespace ks::words
