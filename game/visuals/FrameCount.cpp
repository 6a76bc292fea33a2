/*
 * Measures the frame rate on a repeating timer and draws it above a column of controls for the
 * light and water. The controls write to members during the overlay pass, and the next update
 * copies the light colour and the two intensities to the light and material. Opacity and the
 * reflection switch go straight to the MirrorReflection, which applies them in its own late
 * update. Each target is optional, and a missing one is skipped.
 */
#include "game/visuals/FrameCount.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/overlay.h"

namespace sr::game {

void FrameCount::bind(Binder<FrameCount>& b) {
  b.field("directLight", &FrameCount::directLight)
      .field("mirrorReflection", &FrameCount::mirrorReflection)
      .field("oceanMat", &FrameCount::oceanMat)
      .readOnly("frameCount", &FrameCount::frameCount)
      .readOnly("lastFrameCount", &FrameCount::lastFrameCount)
      .readOnly("currenFrameCount", &FrameCount::currenFrameCount)
      .readOnly("intevalTime", &FrameCount::intevalTime)
      .readOnly("lightColor", &FrameCount::lightColor)
      .readOnly("style", &FrameCount::style)
      .readOnly("reflectionIntensity", &FrameCount::reflectionIntensity)
      .readOnly("shoreLineIntensity", &FrameCount::shoreLineIntensity)
      .readOnly("alpha", &FrameCount::alpha);
  b.op("GetFrameCount", &FrameCount::GetFrameCount);
}

std::string formatOverlayFloat(float value) {
  char buf[32];
  // Without a precision argument to_chars picks the shortest text that reads back the same, so
  // 60.0f becomes "60". It writes no terminating zero, hence the string ends at result.ptr.
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

void FrameCount::onCreated() { mirrorReflection.reset(world().find<MirrorReflection>()); }

void FrameCount::onFirstFrame() {
  // Starts the sliders from the light's own colour; otherwise the first update would turn the
  // light white.
  if (Light* light = directLight.tryGet()) lightColor = light->color;
  style = OverlayTextStyle{25.0f, Color(1, 1, 1, 1)};
  if (!directLight || !oceanMat || !mirrorReflection) {
    // Nothing to adjust without them; the frame rate still shows.
    Log::warning("FrameCount on \"" + object().path() + "\": no " +
                 (!directLight ? "directLight"
                  : !oceanMat  ? "oceanMat"
                               : "MirrorReflection") +
                 " to adjust, only the frame rate shows");
  }
  invokeRepeating("GetFrameCount", 0.0, intevalTime);
}

void FrameCount::GetFrameCount() {
  auto n = static_cast<std::int32_t>(Time::frameCount());
  // Frames since the last call divided by the timer's period: from 120 to 180 in 1 s gives 60. The
  // period must stay above zero, and lastFrameCount may only move on after this line.
  frameCount = static_cast<float>(n - lastFrameCount) / intevalTime;
  lastFrameCount = n;
  currenFrameCount = n;
}

void FrameCount::onUpdate() {
  // Written every frame, so a colour set elsewhere on this light does not last while this
  // component runs.
  if (Light* light = directLight.tryGet()) light->color = lightColor;
  if (Material* water = oceanMat.tryGet()) {
    water->setFloat("_ReflectionIntensity", reflectionIntensity);
    water->setFloat("_ShoreLineIntensity", shoreLineIntensity);
  }
}

void FrameCount::onOverlay() {
  overlay::TextStyle labelStyle;
  labelStyle.fontSize = style.fontSize;
  labelStyle.color = style.textColor;
  overlay::layoutLabel("frame:" + formatOverlayFloat(frameCount), labelStyle);
  overlay::layoutLabel("press w,s,a,d to move.");
  overlay::layoutLabel("press UpArrow,LeftArrow,RightArrow,DownArrow to rotate.");
  overlay::layoutLabel("light red");
  lightColor.r = overlay::layoutHScrollbar(lightColor.r, 0.1f, 0.0f, 1.0f, 200.0f);
  overlay::layoutLabel("light green");
  lightColor.g = overlay::layoutHScrollbar(lightColor.g, 0.1f, 0.0f, 1.0f, 200.0f);
  overlay::layoutLabel("light blue");
  lightColor.b = overlay::layoutHScrollbar(lightColor.b, 0.1f, 0.0f, 1.0f, 200.0f);
  overlay::layoutLabel("Shore line intensity:");
  shoreLineIntensity = overlay::layoutHScrollbar(shoreLineIntensity, 0.2f, 0.0f, 5.0f, 200.0f);
  overlay::layoutLabel("alpha:");
  alpha = overlay::layoutHScrollbar(alpha, 0.1f, 0.0f, 1.0f, 200.0f);
  if (MirrorReflection* mirror = mirrorReflection.tryGet()) {
    // The toggle shows the mirror's own flag and stores the answer back, so changes made elsewhere
    // appear here. The intensity slider is offered only while reflection is on, but its value is
    // kept when hidden.
    mirror->enableMirrorReflection = overlay::layoutToggle(mirror->enableMirrorReflection, "Mirror reflection");
    if (mirror->enableMirrorReflection) {
      overlay::layoutLabel("Reflection intensity:");
      reflectionIntensity = overlay::layoutHScrollbar(reflectionIntensity, 0.1f, 0.0f, 1.0f, 200.0f);
    }
    mirror->alpha = alpha;
  }
}

}  // namespace sr::game
