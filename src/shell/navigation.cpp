#include "shell/navigation.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/back_press.h"
#include "shell/observe.h"
#include "shell/resident.h"

namespace {
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

void requestDisplay(pz::World& w) {
  if (auto* p = w.services().platform) p->requestFullscreen(kScreenWidth, kScreenHeight);
}
}  // namespace

pz::Ref<NavigationManager> NavigationManager::_instance;

static const pz::Register<NavigationManager> reg("NavigationManager");

NavigationManager* NavigationManager::instance() { return findResidentInstance(_instance); }

void NavigationManager::fields(pz::FieldVisitor& v) {
  v.visit("launchScene", launchScene, gameSceneEnumNames());
  v.visit("mainMenu", mainMenu);
  v.visit("Selection", Selection);
  v.visit("level", level);
}

void NavigationManager::awake() {
  requestDisplay(world());
  registerResident(_instance, *this);
}

void NavigationManager::start() {
  requestDisplay(world());
  if (auto* p = world().services().platform) p->setNeverSleep();
  // A screen change asked for before the first frame (a scenario's goto) has
  // already replaced the launch screen: launching now would show two screens.
  if (!navigationStack.empty()) return;
  SetGameScene(launchScene);
}

void NavigationManager::update() { OnBackKeyPressed(); }

pz::Node* NavigationManager::runningScene() const {
  // The root may have been destroyed by someone else (a stored scene load), and
  // its memory freed: trust the pointer only while it is still one of the roots.
  if (!runningScene_) return nullptr;
  for (auto& r : world().roots())
    if (r.get() == runningScene_ && r->id() == runningSceneId_) return runningScene_;
  return nullptr;
}

const pz::TemplateRef* NavigationManager::templateFor(GameScene scene) const {
  switch (scene) {
    case GameScene::MAINMENU:
      return &mainMenu;
    case GameScene::SELECTION:
      return &Selection;
    default:
      break;
  }
  int i = stepIndexOf(scene);
  return i >= 0 && size_t(i) < level.size() ? &level[size_t(i)] : nullptr;
}

void NavigationManager::SetGameScene(GameScene scene) {
  if (pz::Node* old = runningScene()) world().destroy(old);
  // A stored page (the promotion page) is no screen of the history, but it
  // must not stay alive, unseen and tappable, under the new screen.
  world().destroyStoredSceneRoots();
  runningScene_ = nullptr;
  runningSceneId_ = 0;

  const pz::TemplateRef* templ = templateFor(scene);
  std::unique_ptr<pz::Node> root = templ ? GetGameSceneInstance(*templ) : nullptr;
  navigationStack.push_back(scene);
  if (root) {
    runningSceneId_ = root->id();
    runningScene_ = world().addRoot(std::move(root), true);
  }
  world().events().screenChanged(runningScene_);
  observe(world(), pz::Observed::Scene, std::string(gameSceneName(scene)));
}

void NavigationManager::ReplaceScene(GameScene scene) { SetGameScene(scene); }

void NavigationManager::ReplaceSceneWithClear(GameScene scene) {
  navigationStack.clear();
  SetGameScene(scene);
}

std::unique_ptr<pz::Node> NavigationManager::GetGameSceneInstance(const pz::TemplateRef& templ) {
  if (!world().instantiate) return nullptr;
  std::unique_ptr<pz::Node> root = world().instantiate(templ.name);
  if (!root) return nullptr;
  root->setName(templ.name);
  if (auto* canvas = root->get<pz::Canvas>()) canvas->boundToCamera = true;
  return root;
}

void NavigationManager::OnBackKeyPressed() {
  if (!world().events().backWentDown() || navigationStack.empty()) return;
  if (back_press::taken(world())) return;  // the press is the overlay's on top, or no screen is in sight
  // A promotion page has no back of its own: the key takes the child home, as
  // the page's home button does, rather than doing nothing at all.
  if (world().storedSceneShown()) {
    SetGameScene(GameScene::MAINMENU);
    return;
  }
  if (std::optional<GameScene> to = backTargetOf(navigationStack.back())) SetGameScene(*to);
}
