#pragma once
// The game's twelve sound effects, one function each, every one a mono buffer at sfx::RATE.
#include "synth.h"

namespace sfx {

Buffer step();     // a soft footstep on sand
Buffer jump();     // a short rising whoosh as the feet leave the ground
Buffer land();     // the thump of landing on sand
Buffer pickup();   // a two-note chime
Buffer correct();  // a rising major arpeggio: a puzzle is solved
Buffer wrong();    // a low double buzz: refused
Buffer door();     // a stone door grinding down into the ground, settling with a thud
Buffer key();      // the jingle of an old metal key
Buffer click();    // a dry interface click
Buffer unlock();   // a lock's latch and bolt clacking open
Buffer water();    // a splash with bubbles
Buffer levelup();  // a bright fanfare ending on a held major chord

}  // namespace sfx
