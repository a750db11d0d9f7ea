#include "frontend/scene_buttons.h"

#include "platform/world.h"
#include "shell/navigation.h"

static const pz::Register<OpenStoredScene> regStored("OpenStoredScene", {{"open", &OpenStoredScene::open}});
static const pz::Register<OpenScreen> regScreen("OpenScreen", {{"open", &OpenScreen::open}});

void OpenStoredScene::fields(pz::FieldVisitor& v) { v.visit("scene", scene); }

void OpenStoredScene::open() {
  if (world().loadStoredScene) world().loadStoredScene(scene.name);
}

void OpenScreen::fields(pz::FieldVisitor& v) { v.visit("screen", screen, gameSceneEnumNames()); }

void OpenScreen::open() {
  if (auto* nav = NavigationManager::instance()) nav->SetGameScene(screen);
}
