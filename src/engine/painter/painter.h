#pragma once
// The painter module, a layer above render and ui: what it offers, one header a line.
#include "engine/painter/frame_painter.h"  // FramePainter: the 3D scene, then the UI, as one frame
                                           // SceneHold: the scene kept still behind a dialog
