#pragma once
// The core module: what it offers, one header a line.
#include "engine/core/clock.h"       // ticks_msec(): milliseconds since program start
#include "engine/core/color_byte.h"  // to_byte(): a 0..1 colour channel as a byte, rounded
#include "engine/core/json.h"      // Json, parse_json(), dump_json(): compact, sorted, never throws
#include "engine/core/noise.h"     // FractalNoise: seeded 2D gradient noise over octaves
#include "engine/core/parallel.h"  // run_parallel(): independent jobs on the cores at once
#include "engine/core/random.h"    // Random: randomized per run, seedable
#include "engine/core/signal.h"  // Signal, Connection: synchronous events with scoped subscriptions
#include "engine/core/value_hash.h"  // ValueHash: FNV-1a over a plain value's fields
