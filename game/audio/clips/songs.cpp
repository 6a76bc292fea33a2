/*
 * Builds the song list once, on the first call to gameSongs(), and hands out that same list
 * afterwards. Each song is plain data: a tempo, a lead tone, sixteen-character patterns, and a
 * form whose sections pair chords and a melody with the parts that play. gameClipRecipes turns the
 * songs into looping clips and hashes this data into their keys, so editing a note changes the key
 * by itself.
 */
#include "game/audio/clips/songs.h"

namespace sr::game {

const std::vector<synth::Song>& gameSongs() {
  using namespace synth;  // Song, Section, LeadTone and the part flags
  // A function-local static is built on first use and lives until the program ends. The clip
  // recipes rely on that: each keeps a reference to its song and renders from it later, so the
  // list must not be changed or rebuilt once returned.
  static const std::vector<synth::Song> songs = [] {
    std::vector<Song> s;
    {
      Song m;
      // The name has to differ from those of the effects and other songs, since clips are looked
      // up by name and the first match wins. Its start counts too: a name beginning with "menu" is
      // labelled menu music, any other gameplay music.
      m.name = "menu_track_1";
      m.bpm = 96;
      m.lead = LeadTone::Flute;
      // Characters in the same column line up across the patterns: the kick has its x at places 1
      // and 9, the snare at 5 and 13. Keep all sixteen when editing.
      m.kick = "x.......x.......";
      m.snare = "....x.......x...";
      m.hat = "x.x.x.x.x.x.x.x.";
      m.bass = "1-------5---3---";
      m.form = {
          {"C G Am F C G F G",
           "E5 - G5 - C6 - - - | B5 - A5 G5 D5 - - - | C6 - B5 A5 E5 - A5 - | G5 - F5 E5 F5 - - - |"
           "E5 - G5 - C6 - D6 - | D6 - B5 - G5 - A5 B5 | C6 - A5 - F5 - A5 - | G5 - - - . . . . |",
           kLead | kPad | kBass | kDrums},
          {"Am F C G Am F G G",
           "A5 - - C6 E6 - D6 C6 | C6 - A5 - F5 - - - | G5 - E5 - G5 - C6 - | B5 - - - D6 - - - |"
           "E6 - D6 C6 B5 - A5 - | A5 - C6 - F6 - E6 D6 | D6 - - B5 G5 - A5 B5 | D6 - - - . . . . |",
           kAll},
      };
      s.push_back(m);
    }
    {
      // A fresh Song for each block, so a field left unset here cannot carry over from the song
      // before.
      Song m;
      m.name = "menu_track_2";
      m.bpm = 84;
      m.lead = LeadTone::Keys;
      m.kick = "x.........x.....";
      m.snare = "........x.......";
      m.hat = "x...x...x...x.x.";
      m.bass = "1-------1---5---";
      m.arp = "0.1.2.1.0.1.2.3.";
      // The last section ends on E7, the dominant of A minor, which leads back to the opening Am
      // when the clip loops.
      m.form = {
          {"Am F C G Am F Em E7",
           "A4 - C5 - E5 - - D5 | C5 - A4 - F4 - - - | G4 - C5 - E5 - G5 - | F5 - E5 D5 B4 - - - |"
           "A4 - C5 - E5 - A5 - | G5 - F5 E5 C5 - - - | B4 - E5 - G5 - B5 - | G#5 - - - E5 - D5 - |",
           kLead | kPad | kBass | kDrums},
          {"Dm Am F E7 Dm Am E7 E7",
           "F5 - A5 - D6 - C6 A5 | C6 - - - A5 - E5 - | F5 - A5 - C6 - A5 - | B5 - G#5 - E5 - - - |"
           "D5 - F5 - A5 - G5 F5 | E5 - - - C5 - A4 - | B4 - D5 - E5 - G#5 - | B5 - - - . . . . |",
           kAll},
      };
      s.push_back(m);
    }
    {
      Song m;
      m.name = "menu_track_3";
      m.bpm = 100;
      m.lead = LeadTone::Square;
      m.kick = "x.....x...x.....";
      m.snare = "....x.......x...";
      m.hat = "x.x.x.x.x.x.x.xo";
      m.bass = "1..5..8.1..5..3.";
      m.arp = "0.2.1.2.0.2.1.2.";
      m.form = {
          {"F Dm Bb C F Dm Bb C",
           "A5 - - C6 A5 - F5 - | D5 - F5 - A5 - - - | Bb5 - A5 G5 F5 - D5 - | E5 - - - G5 - - - |"
           "A5 - C6 - F6 - E6 - | D6 - C6 - A5 - F5 - | G5 - Bb5 - D6 - C6 Bb5 | C6 - - - . . E5 G5 |",
           kAll},
          {"Gm C F Dm Gm C F C",
           "Bb5 - - A5 G5 - D5 - | E5 - G5 - C6 - - - | A5 - G5 F5 C5 - F5 - | F5 - A5 - D6 - - - |"
           "D6 - Bb5 - G5 - Bb5 - | C6 - - - E5 - G5 - | F5 - A5 - C6 - A5 - | G5 - - - . . . . |",
           kAll},
      };
      s.push_back(m);
    }
    {
      Song m;
      m.name = "gameplay_track_1";
      m.bpm = 132;
      m.lead = LeadTone::Saw;
      m.kick = "x...x...x...x...";
      m.snare = "....X.......X...";
      // Matches the plain snare up to place 13 and differs only in the last three.
      m.fillSnare = "....X.......XxXx";
      m.hat = "xxXxxxXxxxXxxxXx";
      m.bass = "1.1.1.1.1.1.8.5.";
      // Three digits over sixteen places go round five times with one left over, so the pattern
      // ends on 0 as it began.
      m.arp = "0120120120120120";
      const std::string a = "Em C G D Em C G D";
      // The opening four chords have no tune: the melody is empty and kLead is left out to match.
      m.form = {
          {"Em C G D", "", kPad | kBass | kDrums | kArp},
          {a,
           "E5 - G5 - B5 - G5 - | C6 - B5 - G5 - E5 - | D5 - G5 - B5 - D6 - | F#5 - - A5 D6 - - - |"
           "E5 - G5 B5 E6 - D6 - | C6 - B5 - G5 - E5 G5 | B5 - A5 - G5 - D5 - | F#5 - - - A5 - - - |",
           kLead | kPad | kBass | kDrums},
          {"Am Em C D Am Em C B7",
           "A5 - C6 - E6 - C6 - | B5 - - G5 E5 - - - | E5 - G5 - C6 - B5 - | A5 - F#5 - D5 - - - |"
           "C6 - - B5 A5 - E5 - | G5 - - - B5 - E6 - | E6 - D6 - C6 - G5 - | F#5 - - - D#5 - B4 - |",
           kAll},
      };
      s.push_back(m);
    }
    {
      Song m;
      m.name = "gameplay_track_2";
      m.bpm = 140;
      m.lead = LeadTone::Square;
      m.kick = "x.x...x.x.x...x.";
      m.snare = "....X.......X...";
      m.fillSnare = "....X...X.XXXXXX";
      m.hat = "x.x.x.x.x.x.x.x.";
      m.bass = "1.18.1.51.18.5.1";
      m.arp = "0.1.2.3.0.1.2.3.";
      // Shared by the first and last sections, so an edit reaches both. Adjacent literals join
      // with nothing between them, so the | closing the first one is what separates bar four from
      // bar five.
      const std::string melodyA =
          "F#5 - A5 - D6 - A5 - | B5 - - A5 F#5 - D5 - | G5 - B5 - D6 - B5 - | C#6 - - - A5 - - - |"
          "D6 - C#6 - A5 - F#5 - | F#5 - B5 - D6 - C#6 B5 | B5 - - - G5 - D5 - | E5 - - - C#5 - - - |";
      m.form = {
          {"D Bm G A D Bm G A", melodyA, kLead | kPad | kBass | kDrums},
          {"G A F#m Bm G A D A",
           "D6 - B5 - G5 - B5 - | C#6 - - E6 - - C#6 - | A5 - F#5 - C#6 - A5 - | B5 - - - F#5 - - - |"
           "G5 - B5 - D6 - G6 - | E6 - - C#6 A5 - - - | F#5 - A5 - D6 - F#6 - | E6 - - - . . . . |",
           kAll},
          {"D Bm G A D Bm G A", melodyA, kAll},
      };
      s.push_back(m);
    }
    {
      Song m;
      m.name = "gameplay_track_3";
      m.bpm = 124;
      m.lead = LeadTone::Keys;
      m.kick = "x..x..x...x..x..";
      m.snare = "....x..x.x..x...";
      m.fillSnare = "....x..x.x..xxxx";
      m.hat = "x.xox.x.x.xox.x.";
      m.bass = "1..8..1.5.71..8.";
      m.arp = "0.2.1.3.2.0.3.1.";
      // The form grows from a four-chord opening without lead to kAll in the last section, whose
      // final D leads back to the opening Gm.
      m.form = {
          {"Gm Eb Bb F", "", kPad | kBass | kDrums},
          {"Gm Eb Bb F Gm Eb Cm D7",
           "G5 - Bb5 - D6 - - C6 | Bb5 - G5 - Eb5 - - - | F5 - Bb5 - D6 - F6 - | Eb6 - D6 - C6 - A5 - |"
           "G5 - Bb5 D6 G6 - F6 - | Eb6 - D6 - Bb5 - G5 - | C6 - Eb6 - G5 - C6 - | F#5 - - - A5 - C6 - |",
           kLead | kPad | kBass | kDrums},
          {"Cm Gm Eb F Cm Gm Eb D",
           "Eb6 - - D6 C6 - G5 - | Bb5 - - - G5 - D5 - | Eb5 - G5 - Bb5 - Eb6 - | D6 - C6 - A5 - F5 - |"
           "G5 - C6 - Eb6 - D6 C6 | D6 - - - Bb5 - G5 - | G5 - Bb5 - Eb6 - D6 - | F#5 - - - D5 - - - |",
           kAll},
      };
      s.push_back(m);
    }
    return s;
  }();
  return songs;
}

}  // namespace sr::game
