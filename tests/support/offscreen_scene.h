// A world drawn to an offscreen target, with art of the test's own under a
// temporary asset folder, for tests that read the drawn pixels.
// Header-only: the tests that use it include it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/render.h"
#include "platform/sprites.h"
#include "platform/world.h"

namespace pztest {

class OffscreenScene : public ::testing::Test {
 protected:
  /// `tag` names the temporary asset folder (other builds run the suite at once).
  explicit OffscreenScene(std::string tag) : tag_(std::move(tag)) {}

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / (tag_ + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "art" / "test");
    oldAssets_ = pz::assetDir();
    pz::setAssetDir(dir_.string());
  }
  void TearDown() override {
    renderer_.reset();
    target_.reset();
    pz::setAssetDir(oldAssets_);
    std::filesystem::remove_all(dir_);
  }

  /// Writes the picture "test/`name`" of the temporary asset folder.
  void art(const std::string& name, const std::string& svg) {
    std::ofstream(dir_ / "art" / "test" / name) << svg;
  }
  // A new target of w x h pixels and a renderer for it. The old renderer goes
  // first: it frees its textures as it goes, and after its target they are
  // freed memory already; a texture of the new renderer made at one of their
  // addresses went with them (under ThreadSanitizer's allocator, the disc of
  // every rounded card, which then drew nothing).
  void output(int w, int h) {
    renderer_.reset();
    target_ = std::make_unique<pz::OffscreenTarget>(w, h);
    ASSERT_TRUE(target_->ok());
    renderer_ = std::make_unique<pz::Renderer>(target_->renderer());
  }
  void draw() { renderer_->draw(world_); }

  /// A screen root in canvas units, as a template's root is.
  pz::Node* screen(int sortOrder = 0) {
    auto root = std::make_unique<pz::Node>("canvas");
    root->add<pz::Canvas>()->sortOrder = sortOrder;
    root->setLocalScale({1 / pz::kCanvasPerWorld, 1 / pz::kCanvasPerWorld, 1 / pz::kCanvasPerWorld});
    root->sizeDelta = {pz::kCanvasWidth, pz::kCanvasHeight};
    return world_.addRoot(std::move(root));
  }
  /// An Image of `size` at `pos` under `parent`: flat in `color`, or `sprite` tinted by it.
  static pz::Node* picture(pz::Node* parent, pz::Vec2 pos, pz::Vec2 size, pz::Color color,
                           std::string sprite = "") {
    pz::Node* n = parent->addChild(std::make_unique<pz::Node>("picture"));
    n->sizeDelta = size;
    n->setAnchoredPosition(pos);
    pz::Image* img = n->add<pz::Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    return n;
  }

  std::filesystem::path dir_;
  pz::Services services_;
  pz::World world_{services_};
  std::unique_ptr<pz::OffscreenTarget> target_;
  std::unique_ptr<pz::Renderer> renderer_;

 private:
  std::string tag_, oldAssets_;
};

}  // namespace pztest
