/*
 * Two buttons that swap the page under them. One loads a stored scene, at once or as the callback
 * handed to the parent gate. The other can take a first tap as a question: it arms itself until a
 * frame deadline, a tap while armed goes on to the navigation, and a delayed Disarm calls the
 * question off.
 */
#include "frontend/scene_buttons.h"

#include "frontend/parent_gate.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/navigation.h"
#include "shell/sound_manager.h"

static const pz::Register<OpenStoredScene> regStored("OpenStoredScene", {{"open", &OpenStoredScene::open}});
static const pz::Register<OpenScreen> regScreen("OpenScreen", {{"open", &OpenScreen::open},
                                                               {"Disarm", &OpenScreen::Disarm}});

namespace {
void playClickSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayClickSound();
}
}  // namespace

void OpenStoredScene::fields(pz::FieldVisitor& v) {
  v.visit("scene", scene);
  v.visit("gated", gated);
}

void OpenStoredScene::open() {
  playClickSound();
  pz::World& w = world();
  // The name is copied, since the gate runs this only after its key has been held, when the button
  // itself may be gone.
  auto load = [&w, name = scene.name] {
    if (w.loadStoredScene) w.loadStoredScene(name);
  };
  if (gated) ParentGate::ask(w, load);
  else load();
}

void OpenScreen::fields(pz::FieldVisitor& v) {
  v.visit("screen", screen, gameSceneEnumNames());
  v.visit("confirm", confirm);
  v.visit("confirmSeconds", confirmSeconds);
}

void OpenScreen::open() {
  playClickSound();
  if (confirm && armedUntil_ < 0) {
    armedUntil_ = world().frame() + world().secondsToFrames(confirmSeconds);
    // Taken before the pulse starts, so that Disarm restores the resting size and not one caught
    // mid-swing.
    restScale_ = node().localScale();
    pz::Vec3 big{restScale_.x * 1.2f, restScale_.y * 1.2f, restScale_.z};
    pulse_ = world().tweens().scale(node(), big, 0.3f, pz::Ease::InOutQuad, pz::Loop::PingPong);
    invoke("Disarm", confirmSeconds);
    return;
  }
  // A stored scene is no screen of the navigation: it would stay behind the
  // new screen, so the page this button sits on goes first.
  pz::Node* root = &node();
  while (root->parent()) root = root->parent();
  if (!root->resident()) world().destroy(root);
  if (auto* nav = NavigationManager::instance()) nav->SetGameScene(screen);
}

void OpenScreen::Disarm() {
  // Armed at frame 100 for 3 seconds at 60 frames a second, this acts from frame 280 on.
  if (armedUntil_ < 0 || world().frame() < armedUntil_) return;
  armedUntil_ = -1;
  pulse_.stop();
  node().setLocalScale(restScale_);
}
