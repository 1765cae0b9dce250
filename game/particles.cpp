#include "particles.h"

#include "game.h"

bool TParticle::Update() {
  --life;
  const bool alive = life > 0;
  // The last move of an expiring spark is never seen, but it is made all the same.
  x += dx;
  y += dy;
  return alive;
}

void TParticle::Draw(Framework& fw, const TImage& image) const {
  fw.SetColor(red, green, blue);
  fw.DrawImage(image, x, y, 0);
}

void Game::SpawnParticles(int32_t x, int32_t y, int32_t count, float maxSpeed, int32_t maxLife, uint8_t red,
                          uint8_t green, uint8_t blue) {
  const int32_t speedBound = int32_t(maxSpeed);
  // A 64-bit counter: with count at the largest 32-bit value a 32-bit one would
  // overflow before `i <= count` ever failed.
  for (int64_t i = 0; i <= count; ++i) {
    auto spark = std::make_shared<TParticle>();
    spark->x = float(x);
    spark->y = float(y);
    // Four draws per spark, in this order: angle, x speed, y speed, life. The
    // bounds stand upper first; Rand takes them in either order, so a maxSpeed
    // or maxLife below 1 still draws between its whole part and 1.
    const int32_t angle = fw.Rand(0, 360);
    const int32_t speedX = fw.Rand(speedBound, 1);
    spark->dx = float(double(speedX) * Sin(angle));
    const int32_t speedY = fw.Rand(speedBound, 1);
    spark->dy = float(double(speedY) * Cos(angle));
    spark->life = fw.Rand(maxLife, 1);
    spark->red = red;
    spark->green = green;
    spark->blue = blue;
    ParticleList.push_back(std::move(spark));
  }
}

void Game::UpdateParticles() {
  for (auto it = ParticleList.begin(); it != ParticleList.end();) {
    if ((*it)->Update())
      ++it;
    else
      it = ParticleList.erase(it);
  }
}

void Game::DrawParticles() {
  for (const auto& spark : ParticleList) spark->Draw(fw, ParticleImage);
}

void Game::SpawnMouseTrail() {
  // C++ leaves the order of a call's arguments open, so they are named here,
  // from the last argument to the first: each is a draw or a pointer reading,
  // so this fixed order decides which draw lands where, and a seeded run makes
  // the same trail with every compiler.
  const int32_t green = fw.Rand(1, 100);
  const int32_t red = 200 + fw.Rand(1, 55);
  const float speed = float(fw.Rand(1, 2));
  const int32_t y = fw.MouseY();
  const int32_t x = fw.MouseX();
  SpawnParticles(x, y, 1, speed, 10, uint8_t(red), uint8_t(green), 0);
}
