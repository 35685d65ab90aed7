#pragma once
// The render module: what it offers, one header a line. Its internal/ headers (GL objects and
// programs, shaders, targets, the frame's collected scene, light grid, shadow fit, sky, label
// atlas) are for the module's own files; only they see GL.
#include "engine/render/camera_math.h"     // camera_matrices(), where a world point lands on screen
#include "engine/render/frame_governor.h"  // FrameGovernor: the render scale that holds the rate
#include "engine/render/gl_window.h"  // GlWindow, CaptureTarget, write_png(): GL context, pixels
#include "engine/render/material.h"   // Material, Texture: plain values, grouped by value
#include "engine/render/mesh.h"       // PrimitiveMesh: the description of a generated mesh
#include "engine/render/nodes.h"      // MeshInstance3D, Label3D, lights, Camera3D, environment
#include "engine/render/renderer.h"   // Renderer, RenderSettings, RenderStats: draws a scene tree
