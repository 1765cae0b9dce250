// The real backend: SDL2 with its software renderer, drawing into a window or,
// for tests and benchmarks, into a surface in memory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;
class SdlTimer;

enum class SdlTarget {
  kWindow,     // Graphics opens a window on the display
  kOffscreen,  // Graphics makes a surface in memory; needs no display
};

class SdlFramework : public Framework {
 public:
  // Starts SDL's event queue; the video system waits for CreateTimer or Graphics.
  explicit SdlFramework(SdlTarget target = SdlTarget::kWindow);
  ~SdlFramework() override;

  bool Graphics(int width, int height, int depth, int hertz, int flags) override;
  void Cls() override;
  void Flip(int sync) override;
  void DrawText(const std::string& text, float x, float y) override;
  void DrawImage(const TImage& image, float x, float y, int frame) override;
  void DrawLine(float x, float y, float x2, float y2, bool drawLastPixel) override;
  TTimer CreateTimer(double hertz) override;
  int WaitTimer(const TTimer& timer) override;
  int32_t Millisecs() override;

  // A back-buffer pixel as 0xRRGGBB; 0 outside the buffer or before Graphics.
  uint32_t ReadPixel(int x, int y);
  // Every back-buffer pixel as 0xAARRGGBB, row by row; none before Graphics.
  std::vector<uint32_t> ReadScreen();

 protected:
  void PumpEvents() override;

 private:
  void HandleEvent(const SDL_Event& event);
  // Starts SDL's video system once; false, with the reason kept, when it cannot.
  bool StartVideo();
  // Draws into the window's surface, made anew when the window replaced it.
  bool KeepWindowSurface();
  void CloseGraphics();
  // Sets the renderer's blend mode and colour for a primitive.
  void PrepareDrawColor();

  const SdlTarget target_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the offscreen target's own surface
  SDL_Surface* screen_ = nullptr;   // what the renderer draws into: that surface or the window's
  // Shared so that textures made for it can tell whether it still exists.
  std::shared_ptr<SDL_Renderer> renderer_;
  std::map<int, int64_t> tickCounts_;  // by timer id, counted as tick events are handled
  std::vector<std::weak_ptr<SdlTimer>> timers_;
  int64_t lastSystemPump_ = -1;  // the millisecond of the last look at the system's queue
};
