// SPDX-License-Identifier: Zlib
// What every screen does around its own drawing and keys: the pad's Start, the hits of the screen
// before, the sound keys, the frame-rate counter.
#include "screens/screen_frame.h"

#include "facade/keyboard.h"
#include "facade/sound.h"
#include "screens/choices.h"
#include "screens/frame_counter.h"

ScreenFrame::ScreenFrame(Master* m, const Setup& setup)
    : m_(m), setup_(setup), startBefore_(padmapped(EngPadStart)) {
  if (setup_.flush) m_->flushhits();
  if (setup_.dropEnter) m_->keyhit(kKeyEnter);
  if (setup_.start != startBefore_) padmap(EngPadStart, setup_.start);
}

ScreenFrame::~ScreenFrame() {
  if (setup_.start != startBefore_) padmap(EngPadStart, startBefore_);
}

void ScreenFrame::soundKeys(int fps) {
  if (!setup_.soundKeys) return;
  if (soundkeys(m_, fps) && setup_.choices) setup_.choices->soundChanged();
}

void ScreenFrame::keys() { soundKeys(0); }

void ScreenFrame::flip() {
  soundKeys(setup_.fps);
  FrameCounter* counter = setup_.counter;
  if (counter) {
    if (keyhitpending(kKeyF3) % 2) counter->toggle();  // taken in beside the screen's own keys
    counter->draw(m_);
  }
  m_->flip(1);
  if (counter) counter->presented(millisecs());
}
