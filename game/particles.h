// Sparks: tinted copies of the spark sprite flying in straight lines.
#pragma once

#include <cstdint>

#include "framework.h"

struct TParticle {
  int32_t life = 0;
  float x = 0;
  float y = 0;
  float dx = 0;
  float dy = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  // Ages and moves the spark; false when its life has run out and it leaves the list.
  bool Update();
  void Draw(Framework& fw, const TImage& image) const;
};
