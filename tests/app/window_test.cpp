// The window's input and the audio that waits for the first frame: what a
// player does with keys, mouse and fingers reaches the world as it should.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/deferred_audio.h"
#include "app/window.h"
#include "platform/world.h"
#include "support/window_world.h"

namespace pz::app {
namespace {

// Records what reaches the real output.
class RecordingAudio : public AudioOut {
 public:
  // Entries are kept in arrival order as plain text, so a test can compare a whole sequence of
  // calls, order included, in one go.
  std::vector<std::string> calls;
  void playOneShot(int g, std::string_view c, float) override {
    calls.push_back("cue " + std::to_string(g) + " " + std::string(c));
  }
  void stopGroup(int g) override { calls.push_back("stop " + std::to_string(g)); }
  void playMusic(std::string_view c, float v, bool loop) override {
    // The volume is written in tenths as a whole number, which keeps float noise out of the
    // compared text: 0.8 with looping on becomes "music music 8 loop".
    calls.push_back("music " + std::string(c) + " " + std::to_string(int(v * 10)) + (loop ? " loop" : ""));
  }
  void stopMusic() override { calls.push_back("stop music"); }
  void setMusicVolume(float v) override { calls.push_back("volume " + std::to_string(int(v * 10))); }
  void setMusicPitch(float p) override { calls.push_back("pitch " + std::to_string(int(p * 10))); }
  void setMuted(bool m, bool c) override {
    // Two digits, first argument first: setMuted(false, true) is recorded as "mute 01".
    calls.push_back(std::string("mute ") + (m ? "1" : "0") + (c ? "1" : "0"));
  }
};

TEST(DeferredAudio, TheRealOutputTakesOverTheMusicAndMuteStateAskedBeforeIt) {
  DeferredAudio d;
  // Everything up to attach() is asked while no real output exists, so the DeferredAudio has to
  // remember whatever should still hold later.
  d.setMuted(false, true);
  d.playOneShot(0, "click", 1);
  d.playMusic("music", 0.8f, true);
  d.setMusicVolume(0.5f);
  auto real = std::make_unique<RecordingAudio>();
  // attach() takes the ownership, so the raw pointer is fetched before the move. Reading r
  // afterwards relies on d keeping the output alive.
  RecordingAudio* r = real.get();
  d.attach(std::move(real));
  // The click is missing from the list: a cue asked for before the output came is dropped, not
  // played late. The music starts with its own volume of 0.8, and the later 0.5 follows as a
  // separate call.
  EXPECT_EQ(r->calls, (std::vector<std::string>{"mute 01", "music music 8 loop", "volume 5"}));
  d.playOneShot(2, "chop", 1);
  d.stopMusic();
  // Once attached, calls pass straight on, so the last two entries are the cue and then the stop.
  EXPECT_EQ(r->calls.back(), "stop music");
  EXPECT_EQ(r->calls[r->calls.size() - 2], "cue 2 chop");
}

TEST(DeferredAudio, MusicStoppedBeforeTheOutputCameStaysStopped) {
  DeferredAudio d;
  d.playMusic("music", 1, true);
  d.stopMusic();
  auto real = std::make_unique<RecordingAudio>();
  RecordingAudio* r = real.get();
  d.attach(std::move(real));
  // Neither the start nor the stop is passed on, and no mute entry appears because no mute state
  // was asked for.
  EXPECT_TRUE(r->calls.empty());
}

class WindowInput : public pztest::WindowWorld {
 protected:
  // The event is zeroed first, so its repeat count is 0 and a key down made here is a fresh press
  // unless the test changes that.
  SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
  }
};

TEST_F(WindowInput, EscapeTappedWithinOneFrameIsStillDownForThatFrame) {
  // Press and release both arrive before the frame. If only the latest key state counted, the
  // frame would see a key that is up and the tap would be lost.
  win->handle(key(SDL_KEYDOWN, SDLK_ESCAPE), world.events());
  win->handle(key(SDL_KEYUP, SDLK_ESCAPE), world.events());
  frame();
  EXPECT_TRUE(world.events().backWentDown());
  EXPECT_TRUE(world.events().backHeld());
  frame();
  EXPECT_FALSE(world.events().backWentDown());
  EXPECT_FALSE(world.events().backHeld());
}

TEST_F(WindowInput, EscapeHeldAcrossFramesGoesDownOnceAndRepeatsDoNotCount) {
  win->handle(key(SDL_KEYDOWN, SDLK_ESCAPE), world.events());
  frame();
  EXPECT_TRUE(world.events().backWentDown());
  SDL_Event repeat = key(SDL_KEYDOWN, SDLK_ESCAPE);
  // SDL marks the key downs that a held key generates with a non-zero repeat.
  repeat.key.repeat = 1;
  win->handle(repeat, world.events());
  frame();
  EXPECT_FALSE(world.events().backWentDown());
  EXPECT_TRUE(world.events().backHeld());
  win->handle(key(SDL_KEYUP, SDLK_ESCAPE), world.events());
  frame();
  EXPECT_FALSE(world.events().backHeld());
  // Escape is already up at this point, so a held back key after this could only come from the A
  // key.
  win->handle(key(SDL_KEYDOWN, SDLK_a), world.events());
  frame();
  EXPECT_FALSE(world.events().backHeld()) << "only Escape is the back key";
}

TEST_F(WindowInput, MouseAndFingerDriveThePointerInCanvasUnits) {
  int ow = 0, oh = 0;
  // SDL reports the mouse in window coordinates, while pixelsToCanvas() is given the renderer's
  // output size. The two can differ on a high-density screen, so both sizes are read.
  SDL_GetRendererOutputSize(win->renderer(), &ow, &oh);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(win->window(), &ww, &wh);
  ASSERT_GT(ow, 0);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = ww / 2;
  down.button.y = 0;
  win->handle(down, world.events());
  frame();
  Vec2 expect = pixelsToCanvas({float(ow) / 2, 0}, ow, oh);
  EXPECT_TRUE(world.events().pointerIsDown());
  EXPECT_NEAR(world.events().pointerCanvas().x, expect.x, 0.5);
  EXPECT_NEAR(world.events().pointerCanvas().y, expect.y, 0.5);
  SDL_Event synthetic = down;  // the mouse copy of a touch: ignored, the finger counts
  // The real left button is still down. If this release counted, the pointer would go up in the
  // next frame.
  synthetic.type = SDL_MOUSEBUTTONUP;
  synthetic.button.which = SDL_TOUCH_MOUSEID;
  win->handle(synthetic, world.events());
  frame();
  EXPECT_TRUE(world.events().pointerIsDown());

  SDL_Event finger{};
  finger.type = SDL_FINGERUP;
  // SDL gives finger positions as fractions of the window, so 0.5, 0.5 is its middle, which is
  // expected at 0, 0 on the canvas further down.
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.5f;
  win->handle(finger, world.events());  // not the finger that drives the pointer
  frame();
  EXPECT_TRUE(world.events().pointerIsDown());
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  win->handle(up, world.events());
  frame();
  EXPECT_FALSE(world.events().pointerIsDown());

  finger.type = SDL_FINGERDOWN;
  // The release below reuses this event, so it carries the same finger id as the press and does
  // lift the pointer.
  finger.tfinger.fingerId = 7;
  win->handle(finger, world.events());
  frame();
  EXPECT_TRUE(world.events().pointerIsDown());
  EXPECT_NEAR(world.events().pointerCanvas().x, 0, 0.5);
  EXPECT_NEAR(world.events().pointerCanvas().y, 0, 0.5);
  finger.type = SDL_FINGERUP;
  win->handle(finger, world.events());
  frame();
  EXPECT_FALSE(world.events().pointerIsDown());
}

TEST_F(WindowInput, TheIconIsTheShippedPizzaAndAMissingFileIsRefused) {
  EXPECT_TRUE(win->setIcon(std::string(PZ_ASSET_DIR) + "/" + kWindowIcon));
  EXPECT_FALSE(win->setIcon(std::string(PZ_ASSET_DIR) + "/no such icon.svg"));
}

TEST_F(WindowInput, MinimisedOrHiddenTheWindowIsOutOfSightUntilRestoredOrShown) {
  struct Step {
    Uint8 event;
    bool hidden;
  };
  // The steps run in order on one window, so each expectation builds on those before it. Losing
  // focus is listed twice, hidden after minimising and visible after being shown, because it must
  // leave the state as it was; so must being exposed while hidden.
  for (Step s : {Step{SDL_WINDOWEVENT_MINIMIZED, true}, Step{SDL_WINDOWEVENT_FOCUS_LOST, true},
                 Step{SDL_WINDOWEVENT_RESTORED, false}, Step{SDL_WINDOWEVENT_HIDDEN, true},
                 Step{SDL_WINDOWEVENT_EXPOSED, true}, Step{SDL_WINDOWEVENT_SHOWN, false},
                 Step{SDL_WINDOWEVENT_FOCUS_LOST, false}, Step{SDL_WINDOWEVENT_MINIMIZED, true},
                 Step{SDL_WINDOWEVENT_MAXIMIZED, false}}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = s.event;
    win->handle(e, world.events());
    EXPECT_EQ(win->hidden(), s.hidden) << "after window event " << int(s.event);
  }
}

TEST_F(WindowInput, ClosingTheWindowAsksToQuit) {
  SDL_Event q{};
  q.type = SDL_QUIT;
  // A false return from handle() is how the request to quit reaches the caller.
  EXPECT_FALSE(win->handle(q, world.events()));
}

}  // namespace
}  // namespace pz::app
