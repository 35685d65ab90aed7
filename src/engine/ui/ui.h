#pragma once
// The whole 2D interface toolkit in one include.
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/draw_control.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_box.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
