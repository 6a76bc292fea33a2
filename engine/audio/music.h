#pragma once
// A small song sequencer: chord progressions, a written melody, bass, pad,
// arpeggio and drum patterns rendered into a stereo loop. Everything that
// rings past the last bar wraps round into the first, so the loop seam is
// as continuous as any other instant of the track.
#include <string>
#include <vector>

#include "engine/audio/synth.h"

namespace sr::synth {

enum class LeadTone { Flute, Keys, Square, Saw };

// Which parts of the arrangement play in a section.
enum Part : unsigned { kLead = 1, kPad = 2, kArp = 4, kBass = 8, kDrums = 16, kAll = 31 };

struct Section {
  // One chord symbol per bar: C, Am, F#m, Bb, G7, Cmaj7, Dm7, Esus4, Bdim.
  std::string chords;
  // Eighth-note steps, eight per bar: a note (E5, C#6, Bb4), '-' holds the
  // previous one, '.' rests. '|' between bars is optional and only checked.
  std::string melody;
  unsigned parts = kAll;
};

struct Song {
  std::string name;
  double bpm = 120.0;
  LeadTone lead = LeadTone::Square;
  // Sixteen steps per bar each. Drums: 'x' hit, 'X' accent, 'o' open hat, '.' none.
  std::string kick, snare, hat;
  std::string fillSnare;  // replaces snare in the last bar of each section when set
  // Chord tones: '1' root, '3' third, '5' fifth, '7' seventh (minor seventh
  // when the chord has none), '8' root an octave up, '-' hold, '.' rest.
  std::string bass;
  // Indexes into the chord's tones upwards ('0'..'7', wrapping up octaves), '.' rest.
  std::string arp;
  std::vector<Section> form;
};

// Bars in the whole form.
int barCount(const Song& song);
double songSeconds(const Song& song);
// Renders the song as one stereo loop at rate, peak-normalised to -1.4 dBFS.
// Throws EngineError naming the song and bar for a bad chord, note or length.
Buffer renderSong(const Song& song, int rate = kSampleRate);

}  // namespace sr::synth
