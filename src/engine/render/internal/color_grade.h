#pragma once
// The post pass's colour path on the CPU: exposure, the filmic curve, sRGB, saturation and
// contrast, as the post shader applies them, and its inverse. Unlit things (text signs) are
// stored at the HDR colour that comes out as their own colour on screen.
#include <glm/vec3.hpp>

#include "engine/render/nodes.h"

namespace eng {

struct ColorGrade {
  float exposure = 1.0f;
  bool filmic = false;
  float saturation = 1.0f;
  float contrast = 1.0f;

  static ColorGrade of(const Environment& env);
};

// Colours in the scene (materials, lights, sky, fog) are given as they look on screen, in sRGB;
// lighting works on the linear values.
glm::vec3 linear_from_srgb(const glm::vec3& c);

// The filmic tone curve, linear in and out.
float filmic_curve(float x);

// Scene colour (linear HDR) to the screen's sRGB colour in 0..1.
glm::vec3 grade(const ColorGrade& g, const glm::vec3& hdr);
// The scene colour that `grade` turns into `display` (as near as the curve reaches).
glm::vec3 ungrade(const ColorGrade& g, const glm::vec3& display);

}  // namespace eng
